// The set-up launcher: every run, on the caller's thread or its own, is handed the host's
// state and the launcher's stop signal, which the stop raises before the record is marked
// not ready; once the stop has been requested no run starts.
#include "frames/setup_launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "os/thread_priority.h"

namespace frames {
namespace {

// What the last run was handed.
std::atomic<engine::EngineState*> runState{nullptr};
std::atomic<int32_t> runSawStop{-1};
std::atomic<int> runs{0};
// While raised, a run does not return: its thread has not ended yet.
std::atomic<bool> holdRuns{false};
std::atomic<int> runPriority{-100};

unsigned long RecordingRun(void* parameter) noexcept {
  const auto& run = *static_cast<const engine::SetupRun*>(parameter);
  runPriority.store(threads::CurrentThreadPriority());
  runState.store(&run.state);
  runSawStop.store(run.stopRequested.load());
  ++runs;
  while (holdRuns.load()) std::this_thread::yield();
  return 0;
}

class SetupLauncherTest : public ::testing::Test {
 protected:
  SetupLauncherTest() {
    runState.store(nullptr);
    runSawStop.store(-1);
    runs.store(0);
    holdRuns.store(false);
  }

  engine::testing::FakeMediaClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  const std::unique_ptr<HostState> state_ =
      std::make_unique<HostState>(engine::EngineServices{clock_, dumps_});
  SetupLauncher launcher_{*state_, RecordingRun};
};

TEST_F(SetupLauncherTest, EveryRunGetsTheHostsStateAndTheLaunchersStopSignal) {
  launcher_.RunHere();
  EXPECT_EQ(runState.load(), state_.get());
  EXPECT_EQ(runSawStop.load(), 0);

  uint32_t error = 99;
  ASSERT_EQ(launcher_.Start(error), SetupStarter::Outcome::Started);
  EXPECT_EQ(error, 0u);
  ASSERT_TRUE(launcher_.StopAndWait());
  EXPECT_EQ(runs.load(), 2);
  EXPECT_EQ(runState.load(), state_.get());
  EXPECT_EQ(runSawStop.load(), 0);
}

// The worker that starts a run is raised above normal; the run is ordinary work and runs
// at the priority of the process, whatever the starter runs at.
TEST_F(SetupLauncherTest, ARunStartedByARaisedThreadRunsAtNormalPriority) {
  const int normal = threads::CurrentThreadPriority();  // what this test runs at
  uint32_t raiseError = 0;
  SetupStarter::Outcome outcome = SetupStarter::Outcome::Failed;
  std::thread raised([&] {
    raiseError = threads::RaiseCurrentThreadPriority();
    uint32_t error = 0;
    outcome = launcher_.Start(error);
  });
  raised.join();
  ASSERT_EQ(outcome, SetupStarter::Outcome::Started);
  ASSERT_TRUE(launcher_.StopAndWait());
  if (threads::PriorityRightMissing(raiseError)) {
    GTEST_SKIP() << "the system refuses to raise a thread's priority here (" << raiseError << ")";
  }
  ASSERT_EQ(raiseError, 0u);
  EXPECT_EQ(runPriority.load(), normal);
}

TEST_F(SetupLauncherTest, TheStopSignalReachesTheRunsAndAStoppedLauncherStartsNone) {
  launcher_.RequestStop();
  launcher_.RunHere();
  EXPECT_EQ(runSawStop.load(), 1);

  ASSERT_TRUE(launcher_.StopAndWait());
  uint32_t error = 99;
  EXPECT_EQ(launcher_.Start(error), SetupStarter::Outcome::StopRequested);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(runs.load(), 1);
}

// The stop's first step already refuses: a request with a change of selection that is
// inside the worker when the stop begins starts no run, which could use up the stop's
// bound while it waits for the threads.
TEST_F(SetupLauncherTest, ARequestedStopRefusesEveryStartBeforeTheStopWaits) {
  launcher_.RequestStop();
  uint32_t error = 99;
  EXPECT_EQ(launcher_.Start(error), SetupStarter::Outcome::StopRequested);
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(launcher_.StopAndWait(std::chrono::milliseconds(0)));
  EXPECT_EQ(runs.load(), 0);
}

// The worker starts a run only after the last one has marked the record ready, but that
// run's thread may not have returned yet: the start does not wait for it, it says so, and
// the worker tries again with a later frame.
TEST_F(SetupLauncherTest, AStartNeverWaitsForTheLastRunsThreadToEnd) {
  holdRuns.store(true);
  uint32_t error = 99;
  ASSERT_EQ(launcher_.Start(error), SetupStarter::Outcome::Started);
  while (runs.load() == 0) std::this_thread::yield();
  EXPECT_EQ(launcher_.Start(error), SetupStarter::Outcome::Busy);
  EXPECT_EQ(error, 0u);
  holdRuns.store(false);
  ASSERT_TRUE(launcher_.StopAndWait());
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace frames
