// The replay of a tuning log through the controller's own step.
#include "replay_run.h"

#include "tuning/power_sharing.h"

namespace gearbox_cli {

// Decides every logged sample anew with DecideStep, feeding the state and PrefMax one step reaches
// into the next, so an early difference can carry into later samples. The counts are kept as the
// samples are stored.
Replay ReplayLog(const gearbox::TuningConfig& config, const std::vector<LoggedSample>& samples) {
  Replay replay;
  if (samples.empty()) return replay;
  uint32_t state = 0;
  uint32_t prefMax = samples.front().decision.current;
  for (const LoggedSample& logged : samples) {
    const gearbox::StepDecision step =
        gearbox::DecideStep(config, logged.utilization, state, prefMax);
    ReplayedSample sample;
    sample.logged = logged;
    sample.replayed.oldState = state;
    sample.replayed.newState = step.newState;
    // Never Refused here, so a logged refusal always counts as a difference.
    sample.replayed.outcome = step.target == prefMax ? Outcome::NoChange : Outcome::Changed;
    sample.replayed.current = prefMax;
    sample.replayed.target = step.target;
    sample.matches = sample.replayed == logged.decision;
    replay.samples.push_back(sample);
    if (sample.matches) {
      ++replay.matching;
    } else {
      ++replay.differing;
      // The sample is already stored, so the size is its 1-based number.
      if (replay.firstDifference == 0) replay.firstDifference = replay.samples.size();
    }
    state = step.newState;
    prefMax = step.target;
  }
  return replay;
}

}  // namespace gearbox_cli
