// dmft-hostile's command line: the time-outs and the repeat count, the usage, and --die
// KIND, by which it runs itself as the peer that dies in the middle of a request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dmft_hostile {

struct HostileOptions {
  enum class Kind { Run, Help, Die, Invalid };
  Kind kind = Kind::Run;
  uint32_t timeoutMs = 2000;
  uint32_t waitMs = 30000;
  uint32_t repeats = 40;
  std::string death;  // for Die: the kind of death, as DeathName gives it
  std::string error;  // for Invalid: the line that says what is wrong
};

// `args` without the program name; option names in any letter case. A help switch
// anywhere asks for the usage.
HostileOptions ParseHostileOptions(const std::vector<std::string>& args);

extern const char kHostileUsage[];

}  // namespace dmft_hostile
