// Parsing of a dmft.cfg line's value with its own digit loop: the C library's conversions
// depend on the width of long, which differs between the builds.
#include "engine/config/config_line_value.h"

#include <algorithm>
#include <cstring>

namespace config {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int32_t> ConfigLineValue(const char* line) {
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr) return std::nullopt;
  const char* c = equals + 1;
  while (IsSpace(*c)) ++c;
  const bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;

  // The magnitude stops growing at 2^31, the magnitude of INT32_MIN, so it never
  // overflows and every longer number lands on one of the two ends.
  constexpr int64_t kMagnitudeLimit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; IsDigit(*c); ++c) magnitude = std::min(magnitude * 10 + (*c - '0'), kMagnitudeLimit);
  const int64_t value = negative ? -magnitude : std::min<int64_t>(magnitude, INT32_MAX);
  return static_cast<int32_t>(value);
}

}  // namespace config
