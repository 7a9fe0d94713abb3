// game-sim's frame loop: it sleeps out each frame of the model and reports it.
#pragma once

#include "frame_model.h"

namespace game_sim {

// Runs until the run time is over (forever when it is 0). Returns the exit code: 0, or 1
// when the frame report cannot be created (a message is on standard error).
int RunGame(const GameSettings& settings);

}  // namespace game_sim
