// Reading a tuning session's CSV log back: the header gearbox writes, then one row per
// decided sample, each checked field by field and against its own decision text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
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
  enum class Kind {
    Foreign,     // not a tuning log: its first line is not gearbox's header
    Malformed,   // a row gearbox cannot have written
    Unreadable,  // the stream failed while a line was read
  };
  Kind kind = Kind::Malformed;
  size_t line = 0;
  std::string what;
};

struct TuningLog {
  bool ok = false;
  std::vector<LoggedSample> samples;
  // The line of a last row without its line end (a log cut short while a row was written),
  // which is left out; 0 when the log ends with a whole line.
  size_t cutShortLine = 0;
  LogError error;  // when not ok
};

// No row gearbox writes comes near this; a longer line is refused without being kept.
inline constexpr size_t kMaxLogLineCharacters = 1024;
// A text quoted in an error is cut to this many characters.
inline constexpr size_t kMaxQuotedCharacters = 64;

// Reads a log line by line, never holding more than one line of it. Lines end with "\n" or
// "\r\n" (the log is written in text mode). A first line other than gearbox's header is
// foreign; a row that gearbox cannot have written, or a line longer than
// kMaxLogLineCharacters, is malformed; either stops the reading at its line. A last row
// without its line end is left out and its line kept in cutShortLine.
TuningLog ReadTuningLog(std::istream& in);

}  // namespace gearbox_cli
