// The replay's lines and summary.
#include "replay_report.h"

#include <cstdio>
#include <ostream>

namespace gearbox_cli {

// Turns a finished Replay into text on the caller's stream: a heading, a fixed-width row for each
// sample, then the totals. Each row puts the replayed and the recorded decision through the same
// DecisionText, so equal decisions read alike. Matches, counts and the first difference are taken
// from the Replay as they stand.
const char kOpenLoopLine[] =
    "open loop: the recorded GPU utilisation is replayed through the controller; how the game "
    "would have answered another PrefMax is not modelled\n";

std::string DecisionText(const Decision& decision) {
  const std::string from = std::to_string(decision.oldState) + "->";
  switch (decision.outcome) {
    case Outcome::NoChange:
      return from + std::to_string(decision.newState) + " no change";
    case Outcome::Changed:
      return from + std::to_string(decision.newState) +
             (decision.target > decision.current ? " raise" : " lower");
    case Outcome::Refused:
      // The new state prints as "?" because a refused step's newState is just a 0 placeholder.
      break;
  }
  return from + "? refused";
}

void WriteReplayLines(std::ostream& out, const Replay& replay) {
  // The widest values in all columns come to 145 characters, so a row keeps its newline.
  char line[256];
  std::snprintf(line, sizeof line, "%6s %10s %6s  %-18s %7s  %-18s %7s\n", "sample", "time ms",
                "GPU %", "replayed", "PrefMax", "recorded", "PrefMax");
  out << line;
  size_t number = 0;
  for (const ReplayedSample& sample : replay.samples) {
    ++number;
    std::snprintf(line, sizeof line, "%6llu %10u %6lld  %-18s %7u  %-18s %7u%s\n",
                  static_cast<unsigned long long>(number), sample.logged.timeStamp,
                  static_cast<long long>(sample.logged.utilization),
                  DecisionText(sample.replayed).c_str(), sample.replayed.target,
                  DecisionText(sample.logged.decision).c_str(), sample.logged.decision.target,
                  sample.matches ? "" : " *");
    out << line;
  }
}

void WriteReplaySummary(std::ostream& out, const Replay& replay) {
  out << "samples: " << replay.samples.size() << '\n';
  out << "decisions that match: " << replay.matching << '\n';
  out << "decisions that differ: " << replay.differing << '\n';
  out << "first difference: ";
  if (replay.firstDifference == 0) {
    out << "none\n";
  } else {
    // firstDifference counts from 1, so sample 1 is samples[0], whose log line is 2, after the
    // header.
    out << "sample " << replay.firstDifference << " (line "
        << replay.samples[replay.firstDifference - 1].logged.line << ")\n";
  }
  // back() needs at least one sample.
  if (replay.samples.empty()) {
    out << "final PrefMax: none (the log has no samples)\n";
  } else {
    const ReplayedSample& last = replay.samples.back();
    out << "final PrefMax: replayed " << last.replayed.target << ", recorded "
        << last.logged.decision.target << '\n';
  }
  out.flush();
}

}  // namespace gearbox_cli
