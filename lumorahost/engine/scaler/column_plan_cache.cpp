#include "engine/scaler/column_plan_cache.h"

namespace scaler {

const ColumnPlan& ColumnPlanCache::Find(int32_t sourceWidth, int32_t destinationWidth,
                                        std::optional<ColumnPlan>& scratch) {
  // Both widths are at most 65535: 16 bits each.
  const uint64_t ready =
      kReady | static_cast<uint64_t>(sourceWidth) << 16 | static_cast<uint64_t>(destinationWidth);
  for (Slot& slot : slots_) {
    // Acquire: the plan written before the tag was published is seen whole.
    if (slot.tag.load(std::memory_order_acquire) == ready) return slot.plan;
  }
  for (Slot& slot : slots_) {
    uint64_t expected = 0;
    if (slot.tag.compare_exchange_strong(expected, kClaimed, std::memory_order_relaxed)) {
      // Only this thread touches the claimed slot's plan until the tag is published.
      slot.plan = BuildColumnPlan(sourceWidth, destinationWidth);
      slot.tag.store(ready, std::memory_order_release);
      return slot.plan;
    }
  }
  return scratch.emplace(BuildColumnPlan(sourceWidth, destinationWidth));
}

ColumnPlanCache& SharedColumnPlanCache() {
  static ColumnPlanCache cache;
  return cache;
}

}  // namespace scaler
