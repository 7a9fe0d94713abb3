// lumora-ctl's command line and its exit codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora_ctl {

// Exit codes besides the system's code of a failing step (5 without the rights to write
// the machine's registry).
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 2;        // a bad command line; nothing was done
inline constexpr int kExitNoLiveState = 3;  // the service is not running or publishes nothing

enum class CommandKind { Help, Version, Status, Effects, Watch, Invalid };

struct Command {
  CommandKind kind = CommandKind::Invalid;
  std::vector<std::string> effects;  // the names given to `effects`
  uint64_t count = 0;                // `watch --count N`; 0: until Ctrl-C
  std::string error;                 // for Invalid: the line that says why
};

Command ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];

}  // namespace lumora_ctl
