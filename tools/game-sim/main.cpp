// game-sim.exe: a game-like process for tuning sessions; see README.md for the model.
#include <cstdio>
#include <string>
#include <vector>

#include "game_loop.h"
#include "game_options.h"

// Passes the arguments after the program name to the parser and acts on its outcome. Help goes to
// standard output with code 0, a bad command line gives 2, and otherwise the game loop's own code
// is returned.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const game_sim::ParsedOptions parsed = game_sim::ParseOptions(args);
  switch (parsed.outcome) {
    case game_sim::ParsedOptions::Outcome::kHelp:
      std::fputs(game_sim::UsageText().c_str(), stdout);
      return 0;
    case game_sim::ParsedOptions::Outcome::kError:
      std::fprintf(stderr, "game-sim: %s (see game-sim --help)\n", parsed.error.c_str());
      return 2;
    case game_sim::ParsedOptions::Outcome::kRun:
      break;
  }
  return game_sim::RunGame(parsed.settings);
}
