// Writing frames into a frame report and taking a consistent copy of its ring.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_report.h"

namespace framewatch_standin {

struct FrameSample {
  int64_t endTicks = 0;
  int64_t frameTicks = 0;
  int64_t gpuBusyTicks = 0;
  uint32_t swapChain = 0;
};

// Fills a freshly zeroed report; `magic` goes last, so a reader never sees half a header.
void InitializeReport(FrameReport& report, uint32_t swapChainCount, int64_t ticksPerSecond);

// One writer per report.
void AppendFrame(FrameReport& report, const FrameSample& frame);

// The header checks a reader makes before it trusts the ring.
bool IsValidReport(const FrameReport& report);

struct RingCopy {
  std::vector<FrameSample> frames;  // oldest first
  bool truncated = false;           // older frames were overwritten before this copy
};

// The frames of the ring that the writer cannot have overwritten while they were copied
// (at most kRingEntries - 1). Entries that are malformed (no frame time, negative or
// oversized GPU time, an unknown swap chain) are left out; GPU time beyond the frame
// time is cut to the frame time.
RingCopy CopyRing(const FrameReport& report);

}  // namespace framewatch_standin
