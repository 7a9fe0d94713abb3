#include "engine/scaler/column_plan_cache.h"

namespace scaler {

ColumnPlanCache::ColumnPlanCache() {
  for (Slot& slot : slots_) ReserveColumnPlan(slot.plan);
}

const ColumnPlan& ColumnPlanCache::Find(int32_t sourceWidth, int32_t destinationWidth) {
  // Both widths are from 2 to 65535: 16 bits each, and never the empty key 0.
  const uint32_t key =
      static_cast<uint32_t>(sourceWidth) << 16 | static_cast<uint32_t>(destinationWidth);
  ++finds_;
  Slot* oldest = &slots_.front();
  for (Slot& slot : slots_) {
    if (slot.key == key) {
      slot.lastUse = finds_;
      return slot.plan;
    }
    if (slot.lastUse < oldest->lastUse) oldest = &slot;
  }
  oldest->key = 0;  // holds no whole plan until the build is done
  builder_.Build(sourceWidth, destinationWidth, oldest->plan);
  oldest->key = key;
  oldest->lastUse = finds_;
  return oldest->plan;
}

}  // namespace scaler
