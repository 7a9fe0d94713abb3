// The number that one line of dmft.cfg gives.
#pragma once

#include <cstdint>
#include <optional>

namespace config {

// The decimal integer that begins right after the line's first '=': leading white space
// and one sign are skipped, reading stops at the first non-digit, no digits give 0. A
// number beyond 32 bits saturates to INT32_MIN or INT32_MAX, the same in every build.
// nullopt when the line has no '='.
std::optional<int32_t> ConfigLineValue(const char* line);

}  // namespace config
