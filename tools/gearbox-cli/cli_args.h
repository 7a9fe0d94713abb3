// The command line of gearbox-cli: one sub-command per gearbox export, and the replay of a
// tuning log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gearbox_cli {

enum class Action {
  Help,
  Version,
  PrefMaxGet,
  PrefMaxSet,
  PowerLimitGet,
  PowerLimitSet,
  TurboGet,
  TurboSet,
  Turbo2,
  OemVar,
  Tune,
  Replay,
};

struct Command {
  Action action = Action::Help;
  int32_t index = 0;
  uint32_t value = 0;
  std::string processName;  // tune
  std::string csvSwitch;    // tune: "1" writes the log
  std::string logPath;      // replay
  std::string configPath;   // replay
};

struct ParseResult {
  bool ok = false;
  Command command;
  std::string error;  // why the arguments were refused
};

// Parses the arguments after the program name.
ParseResult ParseArguments(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace gearbox_cli
