// Frame rate and GPU utilisation of a process over a window, from the frames it reported.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frame_ring.h"

namespace framewatch_standin {

// Frames a figure needs before it counts as valid.
inline constexpr uint32_t kMinFramesForValid = 2;

// (startTicks, endTicks]: a frame belongs to the window when its present falls in it.
struct TickWindow {
  int64_t startTicks = 0;
  int64_t endTicks = 0;
};

// The window of `windowMs` that ends at the newest present not later than `nowTicks` less
// `offsetMs`; none when no present falls into it (the process has stopped presenting or
// has not started). When older frames were overwritten, the window starts no earlier than
// the oldest frame kept, so it covers only what is known.
std::optional<TickWindow> WindowOf(const RingCopy& ring, int64_t nowTicks, double windowMs,
                                   double offsetMs, int64_t ticksPerSecond);

struct FrameRateFigures {
  double fpsAvg = 0.0;  // presents in the window / window length
  double fpsLow = 0.0;  // 1% low: the rate of the 99th-percentile frame time (nearest rank)
  uint32_t frames = 0;
  bool valid = false;  // at least kMinFramesForValid presents
};

// One swap chain's frame rate.
FrameRateFigures FrameRateOver(const std::vector<FrameSample>& frames, uint32_t swapChain,
                               const TickWindow& window, int64_t ticksPerSecond);

struct GpuFigures {
  double utilization = 0.0;  // percent, 0 to 100
  uint32_t frames = 0;
  bool valid = false;
};

// GPU busy time within the window over the window length. A frame that straddles a window
// edge counts with the share of its busy time that its overlap with the window makes up.
GpuFigures GpuUtilizationOver(const std::vector<FrameSample>& frames, const TickWindow& window);

}  // namespace framewatch_standin
