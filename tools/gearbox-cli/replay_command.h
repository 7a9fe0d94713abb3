// gearbox-cli replay LOG.csv CONF.json: a tuning log's samples through the controller
// with a configuration, printed beside what the log recorded. Needs no gearbox.dll.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace gearbox_cli {

inline constexpr int kExitDataError = 65;  // the log is malformed or foreign
inline constexpr int kExitNoInput = 66;    // a file cannot be opened or read
inline constexpr int kExitSoftware = 70;   // an internal fault (no memory, a failed write)
inline constexpr int kExitConfig = 78;     // the configuration is refused as a session refuses it

// The target a session names its log after: "<target>_<date and time>[-N].csv", folders
// left out; empty for any other name.
std::string TargetOfLogName(std::string_view path);

// Runs the replay, its report to `out` and any error to `err`; returns 0 or one of the
// codes above. Differences between the replay and the log are no error, nor is a last row
// cut short, which is said on `err` and left out. A standard exception on the way is said
// on `err` and gives kExitSoftware.
int RunReplay(const std::string& logPath, const std::string& configPath, std::ostream& out,
              std::ostream& err);

}  // namespace gearbox_cli
