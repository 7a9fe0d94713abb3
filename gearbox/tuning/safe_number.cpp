// Defined truncation of floating-point figures.
#include "tuning/safe_number.h"

#include <cmath>
#include <limits>

namespace gearbox {

int64_t TruncateSaturated(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace gearbox
