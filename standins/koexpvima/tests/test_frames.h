// Frames for tests: a record over a buffer with padded rows and guard bytes after the
// picture, so that a write outside the picture shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "abi/koexp_records.h"

namespace koexp_standin::testing {

inline constexpr uint8_t kUntouched = 0xAB;
inline constexpr size_t kGuardBytes = 64;

struct TestFrame {
  // Every byte kUntouched.
  TestFrame(int32_t format, int32_t width, int32_t height, int32_t stride);
  TestFrame(const TestFrame&) = delete;
  TestFrame& operator=(const TestFrame&) = delete;

  // Rows in the buffer: height, and height / 2 chroma rows for NV12.
  size_t Rows() const;
  // Bytes of a row that belong to the picture.
  size_t RowBytes() const;
  // Fills every byte, the padding and guard too, with a pattern of its position, so that
  // an input byte copied to where it does not belong shows.
  void FillPattern();
  bool AllUntouched() const;

  std::vector<uint8_t> bytes;
  KoExpVimaImage record{};
};

}  // namespace koexp_standin::testing
