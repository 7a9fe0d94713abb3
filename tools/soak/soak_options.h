// lumora-soak's command line: how many frames, restarts and which seed, or the usage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct SoakOptions {
  enum class Kind { Run, Help, Invalid };
  Kind kind = Kind::Run;
  uint64_t frames = 100000;
  uint64_t restarts = 3;
  uint64_t seed = 1;
  std::string error;  // for Invalid: the line that says what is wrong
};

// `args` without the program name; option names in any letter case. A help switch
// anywhere asks for the usage.
SoakOptions ParseSoakOptions(const std::vector<std::string>& args);

extern const char kSoakUsage[];

}  // namespace soak
