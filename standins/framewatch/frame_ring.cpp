// Frame report ring: a single writer publishes each entry through `written`; readers copy
// and keep only the entries that no later write can have touched.
#include "frame_ring.h"

#include <algorithm>

namespace framewatch_standin {

void InitializeReport(FrameReport& report, uint32_t swapChainCount, int64_t ticksPerSecond) {
  report.version.store(kReportVersion, std::memory_order_relaxed);
  report.swapChainCount.store(swapChainCount, std::memory_order_relaxed);
  report.ticksPerSecond.store(ticksPerSecond, std::memory_order_relaxed);
  report.written.store(0, std::memory_order_relaxed);
  report.magic.store(kReportMagic, std::memory_order_release);
}

void AppendFrame(FrameReport& report, const FrameSample& frame) {
  const uint64_t index = report.written.load(std::memory_order_relaxed);
  // Pairs with the reader's acquire fence: a reader that sees any of these stores also
  // sees `written` at `index` or later, and so drops the entry this slot held before.
  std::atomic_thread_fence(std::memory_order_release);
  FrameEntry& entry = report.entries[index % kRingEntries];
  entry.endTicks.store(frame.endTicks, std::memory_order_relaxed);
  entry.frameTicks.store(frame.frameTicks, std::memory_order_relaxed);
  entry.gpuBusyTicks.store(frame.gpuBusyTicks, std::memory_order_relaxed);
  entry.swapChain.store(frame.swapChain, std::memory_order_relaxed);
  report.written.store(index + 1, std::memory_order_release);
}

bool IsValidReport(const FrameReport& report) {
  if (report.magic.load(std::memory_order_acquire) != kReportMagic) return false;
  const uint32_t chains = report.swapChainCount.load(std::memory_order_relaxed);
  return report.version.load(std::memory_order_relaxed) == kReportVersion && chains >= 1 &&
         chains <= kMaxSwapChains && report.ticksPerSecond.load(std::memory_order_relaxed) > 0 &&
         report.ticksPerSecond.load(std::memory_order_relaxed) <= kMaxTicksPerSecond;
}

RingCopy CopyRing(const FrameReport& report) {
  const uint64_t before = report.written.load(std::memory_order_acquire);
  const uint64_t first = before > kRingEntries ? before - kRingEntries : 0;
  std::vector<FrameSample> copied;
  copied.reserve(static_cast<size_t>(before - first));
  for (uint64_t index = first; index < before; ++index) {
    const FrameEntry& entry = report.entries[index % kRingEntries];
    copied.push_back({entry.endTicks.load(std::memory_order_relaxed),
                      entry.frameTicks.load(std::memory_order_relaxed),
                      entry.gpuBusyTicks.load(std::memory_order_relaxed),
                      entry.swapChain.load(std::memory_order_relaxed)});
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  const uint64_t after = report.written.load(std::memory_order_relaxed);
  // The write of entry `after` may be under way; it reuses the slot of `after - kRingEntries`.
  const uint64_t firstSafe = after + 1 > kRingEntries ? after + 1 - kRingEntries : 0;

  const uint32_t chains = report.swapChainCount.load(std::memory_order_relaxed);
  RingCopy copy;
  copy.truncated = std::max(first, firstSafe) > 0;
  for (uint64_t index = std::max(first, firstSafe); index < before; ++index) {
    FrameSample frame = copied[static_cast<size_t>(index - first)];
    if (frame.frameTicks <= 0 || frame.gpuBusyTicks < 0 || frame.swapChain >= chains) continue;
    frame.gpuBusyTicks = std::min(frame.gpuBusyTicks, frame.frameTicks);
    copy.frames.push_back(frame);
  }
  return copy;
}

}  // namespace framewatch_standin
