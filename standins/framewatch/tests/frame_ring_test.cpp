// The frame report ring: what a reader copies, wrap-around, malformed entries and headers.
#include "frame_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace framewatch_standin {
namespace {

// Exercises the ring in plain memory, without a shared region: a test builds a report here,
// appends frames and compares what CopyRing or IsValidReport answers. make_unique gives the zeroed
// report that InitializeReport expects and keeps its 262176 bytes off the stack. One test runs the
// writer on a second thread to check copies taken during writes; the others append and read on one
// thread, so their results are exact.
std::unique_ptr<FrameReport> NewReport(uint32_t swapChains) {
  auto report = std::make_unique<FrameReport>();
  InitializeReport(*report, swapChains, 1000);
  return report;
}

TEST(FrameRing, CopiesFramesOldestFirstWithTheirFields) {
  auto report = NewReport(2);
  // The values are end, frame time, GPU time and swap chain. Both chains share one ring, so the
  // copy follows the order of appending, not the chain.
  AppendFrame(*report, {100, 10, 4, 0});
  AppendFrame(*report, {100, 10, 0, 1});
  AppendFrame(*report, {112, 12, 12, 0});
  const RingCopy copy = CopyRing(*report);
  ASSERT_EQ(copy.frames.size(), 3u);
  EXPECT_FALSE(copy.truncated);
  EXPECT_EQ(copy.frames[0].endTicks, 100);
  EXPECT_EQ(copy.frames[0].gpuBusyTicks, 4);
  EXPECT_EQ(copy.frames[1].swapChain, 1u);
  EXPECT_EQ(copy.frames[2].endTicks, 112);
  EXPECT_EQ(copy.frames[2].frameTicks, 12);
}

TEST(FrameRing, AfterWrapAroundKeepsTheNewestFramesThatCannotBeHalfWritten) {
  auto report = NewReport(1);
  const uint64_t total = kRingEntries + 100;
  for (uint64_t i = 1; i <= total; ++i) AppendFrame(*report, {static_cast<int64_t>(i), 1, 0, 0});
  const RingCopy copy = CopyRing(*report);
  EXPECT_TRUE(copy.truncated);
  // The slot after the newest may be under rewrite by the next frame: it is left out.
  ASSERT_EQ(copy.frames.size(), kRingEntries - 1);
  // total is 8292, so CopyRing keeps entries from 8292 + 1 - 8192 = 101 on. Entry 101 is the 102nd
  // frame, and 102 is total - kRingEntries + 2.
  EXPECT_EQ(copy.frames.front().endTicks, static_cast<int64_t>(total - kRingEntries + 2));
  EXPECT_EQ(copy.frames.back().endTicks, static_cast<int64_t>(total));
  for (size_t i = 1; i < copy.frames.size(); ++i) {
    ASSERT_EQ(copy.frames[i].endTicks, copy.frames[i - 1].endTicks + 1);
  }
}

TEST(FrameRing, CopiesTakenWhileTheWriterWrapsHoldOnlyWholeConsecutiveFrames) {
  auto report = NewReport(1);
  // Twenty rounds of the ring give the writer many chances to overtake a copy.
  constexpr int64_t kFrames = 20 * static_cast<int64_t>(kRingEntries);
  std::atomic<bool> done{false};
  // Every field of frame n is derived from n, so a half-overwritten entry shows.
  std::thread writer([&] {
    // The frame time n + 1 is positive and the GPU time n / 2 is smaller, so CopyRing neither
    // drops nor cuts any of these frames, and each copy must be free of gaps.
    for (int64_t n = 1; n <= kFrames; ++n) AppendFrame(*report, {n, n + 1, n / 2, 0});
    done = true;
  });
  int copies = 0;
  // The second condition takes at least one copy even if the writer finishes before the loop
  // starts.
  while (!done || copies == 0) {
    const RingCopy copy = CopyRing(*report);
    ++copies;
    for (size_t i = 0; i < copy.frames.size(); ++i) {
      const FrameSample& frame = copy.frames[i];
      ASSERT_EQ(frame.frameTicks, frame.endTicks + 1);
      ASSERT_EQ(frame.gpuBusyTicks, frame.endTicks / 2);
      if (i > 0) {
        ASSERT_EQ(frame.endTicks, copy.frames[i - 1].endTicks + 1);
      }
    }
  }
  writer.join();
  EXPECT_EQ(CopyRing(*report).frames.back().endTicks, kFrames);
}

TEST(FrameRing, LeavesOutMalformedEntriesAndCutsGpuTimeToTheFrame) {
  auto report = NewReport(2);
  AppendFrame(*report, {10, 0, 0, 0});    // no frame time
  AppendFrame(*report, {20, -5, 0, 0});   // negative frame time
  AppendFrame(*report, {30, 10, -1, 0});  // negative GPU time
  AppendFrame(*report, {40, 10, 2, 2});   // swap chain the report does not have
  AppendFrame(*report, {50, 10, 25, 1});  // GPU time longer than the frame
  const RingCopy copy = CopyRing(*report);
  ASSERT_EQ(copy.frames.size(), 1u);
  EXPECT_EQ(copy.frames[0].endTicks, 50);
  // An oversized GPU time is cut after the checks, min(25, 10), so it does not cost the frame its
  // place.
  EXPECT_EQ(copy.frames[0].gpuBusyTicks, 10);
}

TEST(FrameRing, ReaderTrustsOnlyACompleteCurrentHeader) {
  struct Case {
    const char* what;
    std::function<void(FrameReport&)> change;
    bool valid;
  };
  const Case cases[] = {
      {"as written", [](FrameReport&) {}, true},
      {"never published", [](FrameReport& r) { r.magic = 0; }, false},
      {"other version", [](FrameReport& r) { r.version = kReportVersion + 1; }, false},
      {"no swap chain", [](FrameReport& r) { r.swapChainCount = 0; }, false},
      {"eight swap chains", [](FrameReport& r) { r.swapChainCount = kMaxSwapChains; }, true},
      {"nine swap chains", [](FrameReport& r) { r.swapChainCount = kMaxSwapChains + 1; }, false},
      {"no clock", [](FrameReport& r) { r.ticksPerSecond = 0; }, false},
      {"clock too fast", [](FrameReport& r) { r.ticksPerSecond = kMaxTicksPerSecond + 1; }, false},
  };
  // Each case starts from a valid header and changes one field at most, so a refusal comes from
  // that field. The swap-chain limit is tried on both sides: 8 passes, 9 does not.
  for (const Case& c : cases) {
    auto report = NewReport(1);
    c.change(*report);
    EXPECT_EQ(IsValidReport(*report), c.valid) << c.what;
  }
}

}  // namespace
}  // namespace framewatch_standin
