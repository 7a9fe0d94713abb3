// The controller's decision table: from the truncated GPU utilisation and the state
// number, the next state and what to do with PrefMax.
#pragma once

#include <cstdint>

namespace gearbox {

enum TuningAction : uint32_t {
  ACTION_DOWN = 0,
  ACTION_UP = 1,
  ACTION_HOLD = 2,
  ACTION_TO_MAX = 3,
};

struct BandDecision {
  uint32_t newState;
  TuningAction action;
};

// Below 80 or above 100: PrefMax to its ceiling. Between, counting bands that step
// PrefMax up (80-93, faster the lower) or down (95-100, faster the higher); 94 holds.
BandDecision DecideBand(int64_t utilization, uint32_t oldState);

}  // namespace gearbox
