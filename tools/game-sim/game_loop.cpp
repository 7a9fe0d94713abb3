// The frame loop on Windows: QueryPerformanceCounter for every time, Sleep for the waits,
// PrefMax from the platform stand-in's state a few times a second.
#include "game_loop.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "frame_report_region.h"
#include "frame_ring.h"
#include "registry_store.h"

namespace game_sim {
namespace {

constexpr double kPrefMaxReadMs = 100.0;

int64_t Now() {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// One-millisecond sleeps for the life of the loop.
class TimerResolution {
 public:
  TimerResolution() : granted_(::timeBeginPeriod(1) == TIMERR_NOERROR) {}
  ~TimerResolution() {
    if (granted_) ::timeEndPeriod(1);
  }
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;

 private:
  bool granted_;
};

uint32_t PlatformPrefMax() { return nexa_standin::RegistryStore().Value("PrefMax", kFullPrefMax); }

}  // namespace

int RunGame(const GameSettings& settings) {
  const uint32_t processId = ::GetCurrentProcessId();
  auto region = framewatch_standin::FrameReportRegion::Create(processId, settings.swapChains);
  if (!region) {
    std::fprintf(stderr, "game-sim: cannot create the frame report %s (error %lu)\n",
                 framewatch_standin::FrameReportName(processId).c_str(), ::GetLastError());
    return 1;
  }
  framewatch_standin::FrameReport& report = region->report();
  const int64_t ticksPerSecond = report.ticksPerSecond.load(std::memory_order_relaxed);
  const double ticksPerMs = static_cast<double>(ticksPerSecond) / 1000.0;
  std::printf(
      "game-sim: process %u, GPU %g ms, CPU %g ms at PrefMax 10000, cap %g, %u swap chain(s)\n",
      processId, settings.gpuMs, settings.cpuMs, settings.fpsCap, settings.swapChains);
  std::fflush(stdout);

  const TimerResolution resolution;
  const int64_t start = Now();
  const int64_t stop = start + static_cast<int64_t>(settings.runSeconds) * ticksPerSecond;
  int64_t lastPresent = start;
  int64_t deadline = start;
  int64_t nextPrefMaxRead = start;
  uint32_t prefMax = kFullPrefMax;
  while (settings.runSeconds == 0 || Now() < stop) {
    if (Now() >= nextPrefMaxRead) {
      prefMax = PlatformPrefMax();
      nextPrefMaxRead = Now() + static_cast<int64_t>(kPrefMaxReadMs * ticksPerMs);
    }
    const double elapsedSeconds =
        static_cast<double>(Now() - start) / static_cast<double>(ticksPerSecond);
    const FrameTimes times = FrameTimesAt(SettingsAt(settings, elapsedSeconds), prefMax);
    const auto frameTicks = static_cast<int64_t>(times.frameMs * ticksPerMs);
    // Deadlines follow each other by the model's frame time, so a late wake-up shortens
    // the next frame and the rate stays right; after a long stall the schedule restarts.
    deadline += frameTicks;
    if (deadline < Now() - frameTicks) deadline = Now() + frameTicks;
    for (int64_t left = deadline - Now(); left > 0; left = deadline - Now()) {
      const auto ms = static_cast<DWORD>(std::floor(static_cast<double>(left) / ticksPerMs));
      if (ms == 0) break;
      ::Sleep(ms);
    }

    const int64_t present = Now();
    const int64_t elapsed = present - lastPresent;
    lastPresent = present;
    // The GPU keeps the model's share of the frame even when the frame ran long or short.
    const auto gpuBusy = static_cast<int64_t>(static_cast<double>(elapsed) * times.GpuShare());
    for (uint32_t chain = 0; chain < settings.swapChains; ++chain) {
      // The first swap chain carries the frame's GPU work; the others are overlays.
      framewatch_standin::AppendFrame(report, {present, elapsed, chain == 0 ? gpuBusy : 0, chain});
    }
  }
  return 0;
}

}  // namespace game_sim
