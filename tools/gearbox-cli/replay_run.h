// Replaying a tuning log's samples through the controller: each recorded utilisation is
// decided again under another (or the same) configuration, open loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "replay_log.h"
#include "tuning/tuning_config.h"

namespace gearbox_cli {

struct ReplayedSample {
  LoggedSample logged;
  Decision replayed;
  bool matches = false;  // the same decision text and the same PrefMax as recorded
};

struct Replay {
  std::vector<ReplayedSample> samples;
  size_t matching = 0;
  size_t differing = 0;
  size_t firstDifference = 0;  // the 1-based sample number, 0 for none
};

// Starts where the log starts (its first CurrentPrefMax, state 0 as the controller starts)
// and decides every sample from the state and PrefMax the replay itself reached, taking
// each PrefMax as accepted by the platform. The recorded utilisation is used as it stands:
// how the game would have answered another PrefMax is not modelled.
Replay ReplayLog(const gearbox::TuningConfig& config, const std::vector<LoggedSample>& samples);

}  // namespace gearbox_cli
