// The fault rotation: its stretches, GPU resets and GPU gone for a while turned into the
// stand-in's values and the progress lines at their moments; the resumption after each
// GPU fault, counted only from a frame sent after its end; the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_rotation.h"

namespace soak {
namespace {

// Drives FaultRotation with made-up frame numbers and milliseconds, so the tests need no service
// and no real clock. Advance moves the rotation on and gives the writes and lines due;
// ProcessingAdvanced, JudgeStalls and Close then settle how processing fared after a GPU fault,
// and Report sums it up. The rotation keeps its state between calls, so the order of the calls in
// a test is part of what it checks.
constexpr uint64_t kJudgedAfterMs = 10000;

// One call of Advance and what it must give: the arguments, the step's writes and lines, and AnyOn
// as it stands after the call.
struct Moment {
  uint64_t frame;
  uint64_t ms;
  std::vector<FaultWrite> writes;
  std::vector<std::string> lines;
  bool anyOn;
};

// What processing has not resumed after, "" when nothing.
std::string UnresumedAfter(const FaultRotation& rotation) {
  const auto unresumed = rotation.FirstUnresumed();
  return unresumed ? unresumed->after : "";
}

// Takes the moments in order on the same rotation, so a wrong step can make later ones fail too;
// the trace names the frame and time of each failure.
void Walk(FaultRotation& rotation, const std::vector<Moment>& moments) {
  for (const Moment& m : moments) {
    SCOPED_TRACE(::testing::Message() << "frame " << m.frame << " at " << m.ms << " ms");
    const RotationStep step = rotation.Advance(m.frame, m.ms);
    EXPECT_EQ(step.writes, m.writes);
    EXPECT_EQ(step.lines, m.lines);
    EXPECT_EQ(rotation.AnyOn(), m.anyOn);
  }
}

// Of 1000 frames, 0.10 to 0.12 is frame 100 up to but not including 120: the value is still on at
// 119 and is written back to 0 at 120. The moments between give no writes, so the value is written
// once at each edge.
TEST(FaultRotation, AStretchHoldsItsValueFromItsStartToItsEnd) {
  FaultRotation rotation({Stretch(0.10, 0.12, "ProcessingFrame", 0xFFFFFFFF, "frames refused")},
                         1000, kJudgedAfterMs);
  Walk(rotation,
       {
           {99, 0, {}, {}, false},
           {100, 10, {{"ProcessingFrame", 0xFFFFFFFF}}, {"frames refused from here"}, true},
           {119, 20, {}, {}, true},
           {120, 30, {{"ProcessingFrame", 0}}, {"frames refused no more"}, false},
           {500, 40, {}, {}, false},
       });
}

// A reset is one more GpuResets; the GPU gone lists no device before its reset is seen,
// and comes back after its time, however many frames that takes.
TEST(FaultRotation, GpuResetsCountOnAndTheGpuComesBackAfterItsTime) {
  // GpuResets is a running total, not a switch: the GPU gone takes number 2 for its own reset, so
  // the later plain reset writes 3. The GPU gone begins by frame (500) but ends by time: begun at
  // 3000 ms, it is still on at 7999 and over at 8000. A plain reset leaves AnyOn false.
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.5, 5000), GpuReset(0.8)}, 1000, kJudgedAfterMs);
  Walk(rotation, {
                     {100,
                      1000,
                      {{"GpuResets", 1}},
                      {"the GPU reset: every device and context killed"},
                      false},
                     {101, 1020, {}, {}, false},
                     {500,
                      3000,
                      {{"NoDevice", 1}, {"GpuResets", 2}},
                      {"the GPU gone from here, for 5.0 s (a reset, and no device listed)"},
                      true},
                     {790, 7999, {}, {}, true},
                     {795, 8000, {{"NoDevice", 0}}, {"the GPU gone no more"}, false},
                     {800,
                      8100,
                      {{"GpuResets", 3}},
                      {"the GPU reset: every device and context killed"},
                      false},
                     {999, 9000, {}, {}, false},
                 });
}

TEST(FaultRotation, AFaultsBeginningAndEndAreFlagged) {
  FaultRotation rotation(
      {Stretch(0.1, 0.2, "FrameDelayMs", 80, "frames slowed"), GpuReset(0.5), GpuGone(0.7, 1000)},
      100, kJudgedAfterMs);
  // With 100 frames the faults fall at frames 10, 50 and 70. The reset begins and ends in the same
  // step, so both flags are set at 50; the GPU gone ends 1000 ms after its beginning at 0, not yet
  // at 999.
  struct Expected {
    uint64_t frame, ms;
    bool began, ended;
  } const moments[] = {{10, 0, true, false}, {20, 0, false, true},    {50, 0, true, true},
                       {70, 0, true, false}, {71, 999, false, false}, {72, 1000, false, true}};
  for (const Expected& m : moments) {
    const RotationStep step = rotation.Advance(m.frame, m.ms);
    EXPECT_EQ(step.began, m.began) << m.frame;
    EXPECT_EQ(step.ended, m.ended) << m.frame;
  }
}

// A result still on its way at the fault's end (a frame sent before it) is no
// resumption; the first processed answer of a frame sent after it is, once.
TEST(FaultRotation, ProcessingResumesWithAFrameSentAfterTheFaultsEnd) {
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.5, 5000)}, 1000, kJudgedAfterMs);
  rotation.Advance(100, 1000);
  ASSERT_TRUE(rotation.FirstUnresumed());
  EXPECT_EQ(rotation.FirstUnresumed()->after, "the GPU reset");
  EXPECT_EQ(rotation.FirstUnresumed()->endMs, 1000u);
  EXPECT_TRUE(rotation.Judging());
  // Frame 100 is the one the reset came at, so its answer does not count; frame 101 is the first
  // that does, and 2300 - 1000 ms gives the 1.3 s.
  EXPECT_TRUE(rotation.ProcessingAdvanced(100, 1100).empty());
  EXPECT_EQ(rotation.ProcessingAdvanced(101, 2300),
            std::vector<std::string>{"processing resumed 1.3 s after the GPU reset"});
  EXPECT_TRUE(rotation.ProcessingAdvanced(150, 2400).empty());
  EXPECT_EQ(UnresumedAfter(rotation), "");

  rotation.Advance(500, 3000);
  EXPECT_TRUE(rotation.ProcessingAdvanced(600, 4000).empty()) << "while the GPU is gone";
  EXPECT_EQ(UnresumedAfter(rotation), "");
  EXPECT_TRUE(rotation.Judging()) << "while the GPU is gone";
  // The GPU is back at 3000 + 5000 = 8000 ms, seen at frame 800. From here an answer must be of
  // frame 801 or later, and the 2.0 s run from 8000 to 10000.
  rotation.Advance(800, 8000);
  ASSERT_TRUE(rotation.FirstUnresumed());
  EXPECT_EQ(rotation.FirstUnresumed()->after, "the GPU came back");
  EXPECT_EQ(rotation.FirstUnresumed()->endMs, 8000u) << "its end, not its beginning";
  EXPECT_EQ(rotation.ProcessingAdvanced(801, 10000),
            std::vector<std::string>{"processing resumed 2.0 s after the GPU came back"});
  EXPECT_FALSE(rotation.Judging());
  EXPECT_EQ(rotation.Report(),
            "the GPU reset at frame 100: processing resumed after 1.3 s; the GPU gone for 5.0 s "
            "from frame 500: processing resumed 2.0 s after its return");
}

// Counted from the fault's end: the GPU gone's return, not its beginning.
TEST(FaultRotation, AGpuFaultNotResumedFromWithinTheBoundHasStalled) {
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.3, 5000)}, 1000, kJudgedAfterMs);
  rotation.Advance(100, 1000);
  // Exactly 10000 ms after the reset at 1000 is still within the bound; one millisecond more is a
  // stall.
  EXPECT_TRUE(rotation.JudgeStalls(11000).empty());
  EXPECT_EQ(rotation.JudgeStalls(11001),
            std::vector<std::string>{
                "no new processed answer within 10.0 s after the GPU reset: processing has "
                "stalled"});
  EXPECT_TRUE(rotation.JudgeStalls(30000).empty()) << "once";
  EXPECT_FALSE(rotation.Judging());
  EXPECT_TRUE(rotation.ProcessingAdvanced(200, 12000).empty()) << "judged already";
  EXPECT_EQ(UnresumedAfter(rotation), "the GPU reset") << "until the service's stop";
  // A fault already judged as stalled keeps that verdict in the report; closing only takes it off
  // what processing has not resumed after.
  rotation.Close(19000, true);
  EXPECT_EQ(UnresumedAfter(rotation), "");

  rotation.Advance(300, 20000);
  // 11 s after the fault's beginning, but no Advance has ended it yet, so no bound is running. The
  // next Advance ends it at 25000, and the bound then runs to 35000.
  EXPECT_TRUE(rotation.JudgeStalls(31000).empty()) << "while gone";
  rotation.Advance(310, 25000);
  EXPECT_TRUE(rotation.JudgeStalls(35000).empty());
  EXPECT_EQ(rotation.JudgeStalls(35001).size(), 1u);
  EXPECT_EQ(rotation.Report(),
            "the GPU reset at frame 100: processing not resumed within 10.0 s, stalled; the GPU "
            "gone for 5.0 s from frame 300: processing not resumed within 10.0 s after its "
            "return, stalled");
}

TEST(FaultRotation, AStopOrTheRunsEndBeforeTheJudgementLeavesAFaultNotJudged) {
  // Four faults for four ways to stay without a judgement: closed by the service's stop, closed by
  // the run's end, still gone at the run's end, and never reached.
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.3, 5000), GpuGone(0.6, 5000), GpuReset(0.9)},
                         1000, kJudgedAfterMs);
  rotation.Advance(100, 1000);
  // The second argument picks the wording: true for the service's stop, false for the run's end.
  // The time is 7300 - 1000 ms.
  EXPECT_EQ(rotation.Close(7300, true),
            std::vector<std::string>{"processing had not resumed 6.3 s after the GPU reset, at "
                                     "the service's stop: not judged"});
  EXPECT_TRUE(rotation.ProcessingAdvanced(200, 8000).empty()) << "closed";
  EXPECT_TRUE(rotation.JudgeStalls(20000).empty()) << "closed";
  EXPECT_FALSE(rotation.FirstUnresumed());
  // The rotation goes on after a stop: the second fault begins at 20000 and ends at 25000, and the
  // third begins at 30000 and would last until 35000.
  rotation.Advance(300, 20000);
  rotation.Advance(310, 25000);
  rotation.Advance(600, 30000);
  // Just one line, for the fault that had ended, 31000 - 25000 ms before. The one still gone has
  // no end to count from and shows up in the report alone.
  EXPECT_EQ(rotation.Close(31000, false),
            std::vector<std::string>{"processing had not resumed 6.0 s after the GPU came back, "
                                     "at the run's end: not judged"});
  EXPECT_EQ(rotation.Report(),
            "the GPU reset at frame 100: not judged, the service's stop came 6.3 s after it; the "
            "GPU gone for 5.0 s from frame 300: not judged, the run's end came 6.0 s after its "
            "return; the GPU gone for 5.0 s from frame 600: still gone at the run's end, not "
            "judged; the GPU reset at frame 900: not reached");
}

TEST(FaultRotation, ARotationOfStretchesOnlyHasNoReport) {
  FaultRotation rotation({Stretch(0.1, 0.2, "SyncOperation", 1, "a sync that hangs")}, 100,
                         kJudgedAfterMs);
  // The stretch has begun at frame 10 and is still on, yet it leaves nothing to resume after: that
  // is followed for GPU faults, not for stretches.
  rotation.Advance(10, 0);
  EXPECT_EQ(rotation.Report(), "");
  EXPECT_EQ(UnresumedAfter(rotation), "");
}

}  // namespace
}  // namespace soak
