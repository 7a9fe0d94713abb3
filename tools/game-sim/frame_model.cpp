// The frame model's arithmetic.
#include "frame_model.h"

#include <algorithm>

namespace game_sim {

// Pure functions of their arguments: the scene change is applied to a copy of the settings, which
// then goes into the frame time calculation.
GameSettings SettingsAt(const GameSettings& settings, double elapsedSeconds) {
  GameSettings now = settings;
  if (settings.lightAfterSeconds > 0 && elapsedSeconds >= settings.lightAfterSeconds) {
    now.gpuMs = settings.lightGpuMs;
  }
  return now;
}

FrameTimes FrameTimesAt(const GameSettings& settings, uint32_t prefMax) {
  const double speed = static_cast<double>(std::clamp(prefMax, 1u, kFullPrefMax));
  FrameTimes times;
  // PrefMax 4000 turns 6 ms into 6 * 10000 / 4000 = 15 ms.
  times.cpuMs = settings.cpuMs * kFullPrefMax / speed;
  times.gpuMs = settings.gpuMs;
  const double capMs = settings.fpsCap > 0.0 ? 1000.0 / settings.fpsCap : 0.0;
  times.frameMs = std::min(std::max({times.cpuMs, times.gpuMs, capMs}), kLongestFrameMs);
  // Keeps the GPU's share at 1 or below once the frame is cut to its longest.
  times.gpuMs = std::min(times.gpuMs, times.frameMs);
  return times;
}

}  // namespace game_sim
