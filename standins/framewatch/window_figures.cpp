// The arithmetic of the frame-rate and GPU figures.
#include "window_figures.h"

#include <algorithm>
#include <cmath>

namespace framewatch_standin {
namespace {

// Milliseconds as ticks; none for a value that is negative, not finite, or beyond a year.
std::optional<int64_t> ToTicks(double ms, double ticksPerMs) {
  // The bound keeps the conversion to int64_t in range: at 10,000 ticks per ms a year is about
  // 3.15e14 ticks.
  constexpr double kYearMs = 365.0 * 24 * 3600 * 1000;
  if (!std::isfinite(ms) || ms < 0.0 || ms > kYearMs) return std::nullopt;
  return static_cast<int64_t>(ms * ticksPerMs);
}

}  // namespace

// With 1000 ticks per second, now 10000, a window of 1000 ms and an offset of 500 ms, the limit is
// 9500. A newest present at 9480 gives (8480, 9480]; one at 8500 gives none.
std::optional<TickWindow> WindowOf(const RingCopy& ring, int64_t nowTicks, double windowMs,
                                   double offsetMs, int64_t ticksPerSecond) {
  const double perMs = static_cast<double>(ticksPerSecond) / 1000.0;
  const std::optional<int64_t> windowTicks = ToTicks(windowMs, perMs);
  const std::optional<int64_t> offsetTicks = ToTicks(offsetMs, perMs);
  // A window shorter than one tick truncates to 0 and is refused, while an offset of 0 is fine.
  if (!windowTicks || *windowTicks <= 0 || !offsetTicks) return std::nullopt;
  const int64_t limit = nowTicks - *offsetTicks;

  std::optional<int64_t> newest;
  int64_t oldestStart = limit;
  for (const FrameSample& frame : ring.frames) {
    // Frames of every swap chain count here, also those after the limit.
    oldestStart = std::min(oldestStart, frame.endTicks - frame.frameTicks);
    if (frame.endTicks <= limit && (!newest || frame.endTicks > *newest)) newest = frame.endTicks;
  }
  if (!newest || *newest <= limit - *windowTicks) return std::nullopt;

  TickWindow window{*newest - *windowTicks, *newest};
  // Without truncation the window keeps its full length, so idle time before the first frame
  // lowers the average rate.
  if (ring.truncated) window.startTicks = std::max(window.startTicks, oldestStart);
  return window;
}

namespace {

bool Inside(const FrameSample& frame, const TickWindow& window) {
  return frame.endTicks > window.startTicks && frame.endTicks <= window.endTicks;
}

}  // namespace

FrameRateFigures FrameRateOver(const std::vector<FrameSample>& frames, uint32_t swapChain,
                               const TickWindow& window, int64_t ticksPerSecond) {
  std::vector<int64_t> frameTicks;
  for (const FrameSample& frame : frames) {
    if (frame.swapChain == swapChain && Inside(frame, window))
      frameTicks.push_back(frame.frameTicks);
  }
  FrameRateFigures figures;
  figures.frames = static_cast<uint32_t>(frameTicks.size());
  // Returning here also keeps `rank - 1` below from wrapping around at 0.
  if (frameTicks.empty()) return figures;

  const double seconds = static_cast<double>(window.endTicks - window.startTicks) /
                         static_cast<double>(ticksPerSecond);
  figures.fpsAvg = static_cast<double>(frameTicks.size()) / seconds;
  // Below 100 frames the rank is the longest frame: 60 frames give ceil(59.4) = 60. With 150
  // frames it is 149, the second longest.
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(frameTicks.size())));
  std::nth_element(frameTicks.begin(), frameTicks.begin() + static_cast<std::ptrdiff_t>(rank - 1),
                   frameTicks.end());
  figures.fpsLow = static_cast<double>(ticksPerSecond) / static_cast<double>(frameTicks[rank - 1]);
  figures.valid = figures.frames >= kMinFramesForValid;
  return figures;
}

GpuFigures GpuUtilizationOver(const std::vector<FrameSample>& frames, const TickWindow& window) {
  GpuFigures figures;
  const int64_t length = window.endTicks - window.startTicks;
  if (length <= 0) return figures;
  double busy = 0.0;
  for (const FrameSample& frame : frames) {
    const int64_t frameStart = frame.endTicks - frame.frameTicks;
    // A frame from 900 to 1100 with 80 busy ticks overlaps a window starting at 1000 by 100 of its
    // 200 ticks and adds 40.
    const int64_t overlap =
        std::min(frame.endTicks, window.endTicks) - std::max(frameStart, window.startTicks);
    // A frame of zero length has no overlap either, so the division by frameTicks is never reached
    // with 0.
    if (overlap <= 0) continue;
    busy += static_cast<double>(frame.gpuBusyTicks) * static_cast<double>(overlap) /
            static_cast<double>(frame.frameTicks);
    // A frame presented after the window's end adds busy time but is not counted.
    if (Inside(frame, window)) ++figures.frames;
  }
  // Frames are not filtered by swap chain, so overlapping ones can add up to more than the
  // window's length.
  figures.utilization = std::clamp(busy * 100.0 / static_cast<double>(length), 0.0, 100.0);
  figures.valid = figures.frames >= kMinFramesForValid;
  return figures;
}

}  // namespace framewatch_standin
