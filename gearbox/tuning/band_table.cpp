// The controller's decision table.
#include "tuning/band_table.h"

namespace gearbox {
namespace {

// A counting band: each sample inside it advances the state from `first` to `last`; the
// sample after `last` wraps to `first` and acts. Entering from outside starts at `first`.
BandDecision Count(uint32_t oldState, uint32_t first, uint32_t last, TuningAction onWrap) {
  if (oldState == last) return {first, onWrap};
  if (oldState >= first && oldState < last) return {oldState + 1, ACTION_HOLD};
  return {first, ACTION_HOLD};
}

}  // namespace

BandDecision DecideBand(int64_t utilization, uint32_t oldState) {
  const int64_t u = utilization;
  if (u < 80 || u > 100) return {8, ACTION_TO_MAX};
  if (u <= 84) return {7, ACTION_UP};
  if (u <= 89) return Count(oldState, 60, 61, ACTION_UP);
  if (u <= 93) return Count(oldState, 50, 54, ACTION_UP);
  if (u == 94) return {4, ACTION_HOLD};
  if (u == 95) return Count(oldState, 30, 34, ACTION_DOWN);
  if (u <= 97) return Count(oldState, 20, 21, ACTION_DOWN);
  return {1, ACTION_DOWN};
}

}  // namespace gearbox
