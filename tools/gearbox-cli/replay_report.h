// The text gearbox-cli replay prints: the open-loop caveat, one line per sample with the
// replayed and the recorded decision side by side, and the summary.
#pragma once

#include <iosfwd>
#include <string>

#include "replay_log.h"
#include "replay_run.h"

namespace gearbox_cli {

extern const char kOpenLoopLine[];

// "S->T no change", "S->T raise", "S->T lower" or "S->? refused".
std::string DecisionText(const Decision& decision);

// The column heading, then one line per sample, a "*" closing each line whose decision
// or PrefMax differs from the recorded one.
void WriteReplayLines(std::ostream& out, const Replay& replay);

// Samples, decisions that match and differ, the first difference, the final PrefMax of
// the replay and of the log.
void WriteReplaySummary(std::ostream& out, const Replay& replay);

}  // namespace gearbox_cli
