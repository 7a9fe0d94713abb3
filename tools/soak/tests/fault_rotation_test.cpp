// The fault rotation: its stretches, GPU resets and GPU gone for a while turned into the
// stand-in's values and the progress lines at their moments; the resumption after each
// GPU fault, counted only from a frame sent after its end; the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_rotation.h"

namespace soak {
namespace {

struct Moment {
  uint64_t frame;
  uint64_t ms;
  std::vector<FaultWrite> writes;
  std::vector<std::string> lines;
  bool anyOn;
};

void Walk(FaultRotation& rotation, const std::vector<Moment>& moments) {
  for (const Moment& m : moments) {
    SCOPED_TRACE(::testing::Message() << "frame " << m.frame << " at " << m.ms << " ms");
    const RotationStep step = rotation.Advance(m.frame, m.ms);
    EXPECT_EQ(step.writes, m.writes);
    EXPECT_EQ(step.lines, m.lines);
    EXPECT_EQ(rotation.AnyOn(), m.anyOn);
  }
}

TEST(FaultRotation, AStretchHoldsItsValueFromItsStartToItsEnd) {
  FaultRotation rotation({Stretch(0.10, 0.12, "ProcessingFrame", 0xFFFFFFFF, "frames refused")},
                         1000);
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
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.5, 5000), GpuReset(0.8)}, 1000);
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
      100);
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
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.5, 5000)}, 1000);
  rotation.Advance(100, 1000);
  EXPECT_EQ(rotation.Unresumed(), "the GPU reset");
  EXPECT_TRUE(rotation.ProcessingAdvanced(100, 1100).empty());
  EXPECT_EQ(rotation.ProcessingAdvanced(101, 2300),
            std::vector<std::string>{"processing resumed 1.3 s after the GPU reset"});
  EXPECT_TRUE(rotation.ProcessingAdvanced(150, 2400).empty());
  EXPECT_EQ(rotation.Unresumed(), "");

  rotation.Advance(500, 3000);
  EXPECT_TRUE(rotation.ProcessingAdvanced(600, 4000).empty()) << "while the GPU is gone";
  EXPECT_EQ(rotation.Unresumed(), "");
  rotation.Advance(800, 8000);
  EXPECT_EQ(rotation.Unresumed(), "the GPU came back");
  EXPECT_EQ(rotation.ProcessingAdvanced(801, 10000),
            std::vector<std::string>{"processing resumed 2.0 s after the GPU came back"});
  EXPECT_EQ(rotation.Report(),
            "the GPU reset at frame 100: processing resumed after 1.3 s; the GPU gone for 5.0 s "
            "from frame 500: processing resumed 2.0 s after it came back");
}

TEST(FaultRotation, AFaultNotResumedFromIsClosedByAStopOrTheRunsEnd) {
  FaultRotation rotation({GpuReset(0.1), GpuGone(0.3, 5000), GpuGone(0.6, 5000), GpuReset(0.9)},
                         1000);
  rotation.Advance(100, 1000);
  EXPECT_EQ(rotation.Close(13300, true),
            std::vector<std::string>{
                "processing had not resumed 12.3 s after the GPU reset, at the service's stop"});
  EXPECT_TRUE(rotation.ProcessingAdvanced(200, 14000).empty()) << "closed";
  EXPECT_EQ(rotation.Unresumed(), "");
  rotation.Advance(300, 20000);
  rotation.Advance(310, 25000);
  rotation.Advance(600, 30000);
  EXPECT_EQ(rotation.Close(31000, false),
            std::vector<std::string>{
                "processing had not resumed 6.0 s after the GPU came back, at the run's end"});
  EXPECT_EQ(rotation.Report(),
            "the GPU reset at frame 100: processing not resumed in the 12.3 s before the "
            "service's stop; the GPU gone for 5.0 s from frame 300: processing not resumed in "
            "the 6.0 s after it came back before the run's end; the GPU gone for 5.0 s from "
            "frame 600: still gone at the run's end; the GPU reset at frame 900: not reached");
}

TEST(FaultRotation, ARotationOfStretchesOnlyHasNoReport) {
  FaultRotation rotation({Stretch(0.1, 0.2, "SyncOperation", 1, "a sync that hangs")}, 100);
  rotation.Advance(10, 0);
  EXPECT_EQ(rotation.Report(), "");
  EXPECT_EQ(rotation.Unresumed(), "");
}

}  // namespace
}  // namespace soak
