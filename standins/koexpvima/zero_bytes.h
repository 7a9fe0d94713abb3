// Whether a reserved field holds only zero bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace koexp_standin {

template <size_t Size>
bool AllZero(const uint8_t (&bytes)[Size]) {
  return std::all_of(bytes, bytes + Size, [](uint8_t byte) { return byte == 0; });
}

}  // namespace koexp_standin
