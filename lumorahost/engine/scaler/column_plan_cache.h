// The column plans of the last few pairs of (source width, destination width) that one
// caller scaled, so that the frames of a stream reuse the plans built for the first. Every
// slot's tables and the builder's working rows are reserved for the widest rows when the
// cache is made: finding a plan never allocates, whatever the widths. A pair the cache
// does not hold is built over the least recently used one.
//
// A cache belongs to one caller and serves one scaling at a time (the frame transform
// holds one for its processing thread); callers on other threads hold caches of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/scaler/column_plan.h"

namespace scaler {

class ColumnPlanCache {
 public:
  static constexpr size_t kSlots = 8;

  ColumnPlanCache();
  ColumnPlanCache(const ColumnPlanCache&) = delete;
  ColumnPlanCache& operator=(const ColumnPlanCache&) = delete;

  // The plan for the widths (as ColumnPlanBuilder takes them), valid until the next Find.
  const ColumnPlan& Find(int32_t sourceWidth, int32_t destinationWidth);

 private:
  struct Slot {
    uint32_t key = 0;      // source width << 16 | destination width; 0 while it holds none
    uint64_t lastUse = 0;  // the count of finds at its last one
    ColumnPlan plan;
  };

  std::array<Slot, kSlots> slots_;
  uint64_t finds_ = 0;
  ColumnPlanBuilder builder_;
};

}  // namespace scaler
