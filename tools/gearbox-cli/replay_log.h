// Reading a tuning session's CSV log back: the header gearbox writes, then one row per
// decided sample, each checked field by field and against its own decision text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gearbox_cli {

// What one step of the controller did, in the terms of the log's Action column.
enum class Outcome {
  NoChange,  // "old_state(S)->new_state(T):NO_ACTION/NO_CHANGE"
  Changed,   // "old_state(S)->new_state(T):action OK:before_pref_max=Aafter_pref_max=B"
  Refused,   // "S:ERROR:B": the platform refused B; the new state is not written
};

struct Decision {
  uint32_t oldState = 0;
  uint32_t newState = 0;  // 0 for Refused
  Outcome outcome = Outcome::NoChange;
  uint32_t current = 0;  // the PrefMax the step started from
  uint32_t target = 0;   // the PrefMax it chose
  bool operator==(const Decision&) const = default;
};

struct LoggedSample {
  size_t line = 0;  // 1-based, the header being line 1
  uint32_t timeStamp = 0;
  int64_t utilization = 0;
  Decision decision;
};

struct LogError {
  enum class Kind { Foreign, Malformed };
  Kind kind = Kind::Malformed;
  size_t line = 0;
  std::string what;
};

struct TuningLog {
  bool ok = false;
  std::vector<LoggedSample> samples;
  LogError error;  // when not ok
};

// Reads the whole text of a log. Lines end with "\n" or "\r\n" (the log is written in text
// mode). A header other than gearbox's is foreign; a row that gearbox cannot have written
// is malformed; either stops the reading at its line.
TuningLog ReadTuningLog(std::string_view text);

}  // namespace gearbox_cli
