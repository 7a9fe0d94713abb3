// The frame model: which of CPU, GPU and cap limits the frame, and the GPU's share of it.
#include "frame_model.h"

#include <gtest/gtest.h>

namespace game_sim {
namespace {

TEST(FrameModel, SlowerOfCpuGpuAndCapSetsTheFrame) {
  const GameSettings defaults;  // GPU 12 ms, CPU 6 ms at PrefMax 10000
  GameSettings capped;
  capped.fpsCap = 30.0;
  GameSettings cpuHeavy;
  cpuHeavy.gpuMs = 5.0;
  cpuHeavy.cpuMs = 10.0;
  struct Case {
    const char* what;
    GameSettings settings;
    uint32_t prefMax;
    double cpuMs, frameMs, gpuShare;
  };
  const Case cases[] = {
      {"GPU bound at full PrefMax", defaults, 10000, 6.0, 12.0, 1.0},
      {"CPU as fast as the GPU", defaults, 5000, 12.0, 12.0, 1.0},
      {"CPU bound below 5000", defaults, 4000, 15.0, 15.0, 0.8},
      {"deeper", defaults, 3000, 20.0, 20.0, 0.6},
      {"cap longer than both", capped, 10000, 6.0, 1000.0 / 30, 12.0 * 30 / 1000},
      {"CPU bound at full PrefMax", cpuHeavy, 10000, 10.0, 10.0, 0.5},
      {"PrefMax above the range counts as 10000", defaults, 20000, 6.0, 12.0, 1.0},
      {"PrefMax 0 counts as 1, the frame stops at its longest", defaults, 0, 60000.0,
       kLongestFrameMs, 12.0 / kLongestFrameMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameTimes times = FrameTimesAt(c.settings, c.prefMax);
    EXPECT_DOUBLE_EQ(times.cpuMs, c.cpuMs);
    EXPECT_DOUBLE_EQ(times.frameMs, c.frameMs);
    EXPECT_DOUBLE_EQ(times.GpuShare(), c.gpuShare);
  }
}

TEST(FrameModel, TheLighterSceneStartsAtItsSecond) {
  GameSettings settings;  // GPU 12 ms
  settings.lightAfterSeconds = 20;
  settings.lightGpuMs = 4.0;
  EXPECT_DOUBLE_EQ(SettingsAt(settings, 19.9).gpuMs, 12.0);
  EXPECT_DOUBLE_EQ(SettingsAt(settings, 20.0).gpuMs, 4.0);
  // At PrefMax 4700 the lighter scene leaves the GPU idle most of each frame.
  EXPECT_LT(FrameTimesAt(SettingsAt(settings, 25.0), 4700).GpuShare(), 0.8);
  settings.lightAfterSeconds = 0;
  EXPECT_DOUBLE_EQ(SettingsAt(settings, 1e6).gpuMs, 12.0);
}

TEST(FrameModel, GpuWorkBeyondTheLongestFrameFillsIt) {
  GameSettings settings;
  settings.gpuMs = 1000.0;
  settings.cpuMs = 1000.0;
  const FrameTimes times = FrameTimesAt(settings, 5000);
  EXPECT_DOUBLE_EQ(times.frameMs, kLongestFrameMs);
  EXPECT_DOUBLE_EQ(times.GpuShare(), 1.0);
}

}  // namespace
}  // namespace game_sim
