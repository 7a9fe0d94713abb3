// Column plans kept per (source width, destination width), so that the frames of a stream
// reuse the one built for the first. Safe from any number of threads without a lock: a
// plan is published once, complete, and never changed or freed while the cache lives.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "engine/scaler/column_plan.h"

namespace scaler {

class ColumnPlanCache {
 public:
  // The plan for the widths (as BuildColumnPlan takes them): a cached one, or one built into
  // a free slot, or, once every slot holds another plan, one built into scratch.
  const ColumnPlan& Find(int32_t sourceWidth, int32_t destinationWidth,
                         std::optional<ColumnPlan>& scratch);

 private:
  // A slot's tag: 0 free, kClaimed while one thread builds its plan, then kReady | the key.
  static constexpr uint64_t kClaimed = uint64_t{1} << 32;
  static constexpr uint64_t kReady = uint64_t{2} << 32;
  static constexpr size_t kSlots = 8;

  struct Slot {
    std::atomic<uint64_t> tag{0};
    ColumnPlan plan;
  };

  std::array<Slot, kSlots> slots_;
};

// The process's cache.
ColumnPlanCache& SharedColumnPlanCache();

}  // namespace scaler
