// The game's frame model: a frame takes as long as the slower of its CPU and GPU work, or
// the frame cap's interval when that is longer; the CPU's speed follows PrefMax.
#pragma once

#include <cstdint>

namespace game_sim {

inline constexpr uint32_t kFullPrefMax = 10000;
inline constexpr double kLongestFrameMs = 1000.0;

struct GameSettings {
  double gpuMs = 12.0;  // GPU work per frame
  double cpuMs = 6.0;   // CPU work per frame at PrefMax 10000
  double fpsCap = 0.0;  // frames per second at most; 0: no cap
  uint32_t swapChains = 1;
  uint32_t runSeconds = 0;  // 0: until ended from outside
  // A change of scene: from this second on the GPU work per frame is lightGpuMs.
  uint32_t lightAfterSeconds = 0;  // 0: never
  double lightGpuMs = 4.0;
};

struct FrameTimes {
  double cpuMs = 0.0;
  double gpuMs = 0.0;
  double frameMs = 0.0;
  // The share of each frame the GPU is busy, 0 to 1.
  double GpuShare() const { return frameMs > 0.0 ? gpuMs / frameMs : 0.0; }
};

// The settings that hold `elapsedSeconds` into the run (the scene change applied).
GameSettings SettingsAt(const GameSettings& settings, double elapsedSeconds);

// PrefMax outside 1 to 10000 counts as the nearer end; no frame takes longer than
// kLongestFrameMs, so the game keeps presenting at any PrefMax.
FrameTimes FrameTimesAt(const GameSettings& settings, uint32_t prefMax);

}  // namespace game_sim
