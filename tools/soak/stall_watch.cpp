// The stall rule.
#include "stall_watch.h"

#include <algorithm>

namespace soak {

// Rules out nowMs <= from before subtracting, as the unsigned difference would wrap for a moment
// still ahead.
bool StallWatch::Stalled(uint64_t nowMs, uint64_t advancedAtMs, bool shouldAdvance) {
  const uint64_t from = std::max(advancedAtMs, expectedFromMs_);
  if (!shouldAdvance || nowMs <= from || nowMs - from <= boundMs_) return false;
  expectedFromMs_ = nowMs;
  return true;
}

}  // namespace soak
