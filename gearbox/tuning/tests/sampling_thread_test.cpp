// The sampling loop: its three ways to end, shown statuses, and the growth of the
// frame-rate array.
#include "tuning/sampling_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "power/platform_commands.h"
#include "tuning/tests/fake_frame_metrics.h"
#include "tuning/tests/tuning_fixtures.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FakeFrameMetrics;
using testing::FakeSample;
using testing::FixedClock;
using testing::LoadedPlatform;

// Members are built in the order declared, and that order matters: powerSharing is built from
// platform and clock, and its start tick is printed when console is already capturing. The inputs
// hold pointers to exitRequested and stop, so the rig must outlive the loop.
struct SamplingRig {
  SamplingRig() : powerSharing(platform.session.Interface(), clock) {
    TuningState.SelectedConfig = &config;
    powerSharing.LoadConfig();
    TuningState.SelectedConfig = nullptr;
    inputs.TargetProcessId = 77;
    inputs.SampleSleepMs = 1;
    inputs.MetricsWindow = 200.0;
    inputs.ExitRequested = &exitRequested;
    inputs.Stop = &stop;
  }

  void Run() {
    SamplingThread(platform.session, powerSharing, "0", metrics, inputs,
                   [this](FW_STATUS status) { shown.push_back(status); });
  }

  // Counts controller steps by the PrefMax read each of them makes.
  int Steps() const { return platform.library.Count(std::string("Execute ") + kCmdGetPrefMax); }

  LoadedPlatform platform;
  FixedClock clock;
  CapturedConsole console;
  TuningConfig config = testing::KestrelConfig();
  PowerSharing powerSharing;
  FakeFrameMetrics metrics;
  std::atomic<bool> exitRequested{false};
  SessionStop stop;
  SamplingInputs inputs;
  std::vector<FW_STATUS> shown;
};

TEST(SamplingThread, EndsWhenTheProcessIsGoneAfterShowingIt) {
  // Either query of a sample may find the process gone, and the loop has to treat both alike.
  for (bool inGpuQuery : {false, true}) {
    SamplingRig rig;
    FakeSample gone;
    (inGpuQuery ? gone.gpuStatus : gone.fpsStatus) = FW_STATUS_PROCESS_NOT_EXIST;
    rig.metrics.samples = {FakeSample{}, FakeSample{}, gone};
    rig.Run();
    EXPECT_EQ(rig.shown, std::vector<FW_STATUS>{16});
    EXPECT_EQ(rig.Steps(), 2) << "no controller step for the sample that found the process gone";
    EXPECT_EQ(rig.metrics.calls.front(), "fwSetMetricsOffset");
  }
}

TEST(SamplingThread, CtrlCEndsAfterTheCurrentSamplesQueries) {
  SamplingRig rig;
  // The frame-rate query comes before the GPU one in each sample, so this raises the flag in the
  // middle of the third. The loop looks at it before stepping the controller: three samples, two
  // steps.
  rig.metrics.onCall = [&](const std::string& call) {
    if (call == "fwGetGPUData" && rig.metrics.fpsQueries == 3) rig.exitRequested = true;
  };
  rig.Run();
  EXPECT_EQ(rig.metrics.fpsQueries, 3);
  EXPECT_EQ(rig.Steps(), 2) << "the controller is not called again after Ctrl-C";
}

// A session that must end at once wakes the sleep; the loop then makes no framework call.
TEST(SamplingThread, AnEndRequestedBeforeTheSleepEndsTheLoopRightAfterIt) {
  SamplingRig rig;
  rig.platform.library.onCall = [&](const std::string& call) {
    if (call == std::string("Execute ") + kCmdGetPrefMax) rig.exitRequested = true;
  };
  rig.Run();
  EXPECT_EQ(rig.metrics.fpsQueries, 1);
  EXPECT_EQ(
      rig.metrics.calls,
      (std::vector<std::string>{"fwSetMetricsOffset", "fwGetFramesPerSecondData", "fwGetGPUData"}));
  EXPECT_EQ(rig.Steps(), 1);
}

TEST(SamplingThread, ShowsOtherStatusesAndStillStepsTheController) {
  SamplingRig rig;
  FakeSample noData;
  noData.fpsStatus = FW_STATUS_NO_DATA;
  FakeSample unnamed;
  // A status number with no name here; it is shown as it came. Repeats are shown again too, such
  // as the second 2.
  unnamed.gpuStatus = 4;
  FakeSample gone;
  gone.fpsStatus = FW_STATUS_PROCESS_NOT_EXIST;
  rig.metrics.samples = {noData, unnamed, noData, gone};
  rig.Run();
  EXPECT_EQ(rig.shown, (std::vector<FW_STATUS>{2, 4, 2, 16}));
  EXPECT_EQ(rig.Steps(), 3);
}

TEST(SamplingThread, GrowsTheFrameRateArrayToTheReportedSwapChains) {
  SamplingRig rig;
  FakeSample three;
  three.swapChains = 3;
  FakeSample two;
  two.swapChains = 2;
  FakeSample gone;
  gone.fpsStatus = FW_STATUS_PROCESS_NOT_EXIST;
  rig.metrics.samples = {three, three, two, three, gone};
  // The fake writes every record the count on entry allows: an array that did not grow
  // would be overrun here (and reported by the address sanitizer natively).
  rig.Run();
  // Each query is entered with the count the previous one reported, starting from 1: reports of 3,
  // 3, 2, 3 give entries of 1, 3, 3, 2, 3. The count therefore goes down as well as up.
  EXPECT_EQ(rig.metrics.countsOnEntry, (std::vector<uint32_t>{1, 3, 3, 2, 3}));
}

TEST(SamplingThread, EndsWhenTheControllerFails) {
  SamplingRig rig;
  // The controller returns an error when it cannot read PrefMax, and that alone ends the loop,
  // after one query.
  rig.platform.library.commandStatus[kCmdGetPrefMax] = 3;
  rig.Run();
  EXPECT_EQ(rig.metrics.fpsQueries, 1);
  EXPECT_EQ(rig.console.Out(), "5000\npowerSharing.action return error\n");
  EXPECT_EQ(rig.console.Err(), "failed to GetPlatformPrefMax\n");
}

TEST(SamplingThread, ReopensAClosedSessionAndReportsWhenItCannot) {
  SamplingRig rig;
  // The rig opened a good session; closing it and making the next one -1 means reopening cannot
  // succeed. The PL2 read fails first, then the reopening, and the controller's own failed read
  // ends the loop. The last command still goes out, with session -1.
  rig.platform.session.Release();
  rig.platform.library.createdSession = -1;
  rig.platform.library.commandStatus[kCmdGetPl2] = 5;
  rig.platform.library.commandStatus[kCmdGetPrefMax] = 5;
  rig.Run();
  EXPECT_EQ(rig.console.Err(),
            "GetPlatformPowerLimit(PL2) failed\nNEXA_Get_Session failed when call NexaCore_Init()\n"
            "failed to GetPlatformPrefMax\n");
  EXPECT_EQ(rig.platform.library.commands.back().session, -1);
}

TEST(SamplingThread, DoesNotBelieveAnAbsurdSwapChainCount) {
  SamplingRig rig;
  FakeSample absurd;
  absurd.swapChains = 0xFFFFFFFF;
  FakeSample gone;
  gone.fpsStatus = FW_STATUS_PROCESS_NOT_EXIST;
  rig.metrics.samples = {absurd, FakeSample{}, gone};
  rig.Run();
  // Growing to 0xFFFFFFFF would ask for over four billion records. The next query is entered with
  // 1 instead, and the sample still gets its controller step.
  EXPECT_EQ(rig.metrics.countsOnEntry, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(rig.Steps(), 2);
}

}  // namespace
}  // namespace gearbox
