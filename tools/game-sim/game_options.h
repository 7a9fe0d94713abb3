// The command line of game-sim.
#pragma once

#include <string>
#include <vector>

#include "frame_model.h"

namespace game_sim {

struct ParsedOptions {
  enum class Outcome { kRun, kHelp, kError };
  Outcome outcome = Outcome::kRun;
  GameSettings settings;
  std::string error;  // for kError: what was wrong, one line
};

// `args` without the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace game_sim
