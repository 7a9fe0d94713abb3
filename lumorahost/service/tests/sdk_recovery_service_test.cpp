// The effects service with the SDK stand-in when the GPU is not there at its start, or is
// lost while frames flow: the service runs, answers every request whole, and gets its
// effects back without a restart; a stop ends a recovery that waits for its next try at
// once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/recovery_timer.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "frames/testing/dmft_stream.h"
#include "koexp_standin_faults.h"
#include "os/media_clock.h"
#include "service/effects_service.h"
#include "service/testing/stop_under_load.h"

namespace {

using frames::testing::DmftStream;
using std::chrono::milliseconds;

const channel::FrameGeometry kVgaNv12{640, 480, 640, DMFT_FORMAT_NV12};
const koexp_standin::StandinFaults::Device kGpu{0, "Arcline UHD Graphics 730"};

// The schedule's waits pass at once: a test sees the tries follow each other.
class InstantTimer final : public engine::RecoveryTimer {
 public:
  uint64_t NowMs() override { return nowMs.load(); }
  bool Wait(uint64_t waitMs, const std::atomic<int32_t>& stopRequested,
            const kernel::Event&) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    nowMs += waitMs;
    return stopRequested.load() == 0;
  }
  std::atomic<uint64_t> nowMs{1000000};
};

template <typename Condition>
bool AwaitCondition(Condition done) {
  for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(milliseconds(1));
  return done();
}

class SdkRecoveryService : public ::testing::Test {
 protected:
  size_t Count(const std::string& text) {
    size_t count = 0;
    for (const auto& entry : log_.Texts()) count += std::string(entry.begin(), entry.end()) == text;
    return count;
  }
  size_t CountStarting(const std::string& prefix) {
    size_t count = 0;
    for (const auto& entry : log_.Texts()) {
      count += std::string(entry.begin(), entry.end()).rfind(prefix, 0) == 0;
    }
    return count;
  }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  koexp_standin::StandinFaults faults_;
  engine::testing::RecordingFrameDumps dumps_;
  service::testing::SettledHostSystem system_;
  service::testing::StillSelection watcher_;
};

TEST_F(SdkRecoveryService, AStartWithoutGpuRunsAndGetsItsEffectsWhenTheGpuAppears) {
  faults_.SetDevices({});
  InstantTimer timer;
  const auto state = std::make_unique<frames::HostState>(
      engine::EngineServices{engine::SystemMediaClock(), dumps_, {}, nullptr, &timer});
  state->NewKoSDKEffectEnum.store(0x1);
  CSampleService service(L"LumoraSvc", *state, system_, watcher_);
  service.HandleStart(0, nullptr);
  ASSERT_EQ(service.Status().dwCurrentState, 4u) << "the service runs without its GPU";
  EXPECT_FALSE(state->Sdk.health.Ready());
  EXPECT_EQ(Count("OnStart, KoSDK is not ready: EnumerateDevice failed with -5; the next try "
                  "is in 1 s.\n"),
            1u);
  {
    DmftStream stream(kVgaNv12);
    ASSERT_TRUE(stream.AwaitAnswers(30));
    EXPECT_EQ(stream.Result().processed, 0u);
    faults_.SetDevices({kGpu});
    ASSERT_TRUE(AwaitCondition([&] { return state->Sdk.health.Ready(); }));
    EXPECT_TRUE(AwaitCondition([&] { return stream.Result().processed > 0; }))
        << "no processed frame once the GPU was there";
    stream.Stop();
    EXPECT_EQ(stream.Result().torn, 0u);
  }
  EXPECT_EQ(state->KoSDKEffectEnum.load(), 0x1u);
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_FALSE(service.ThreadsLeftRunning());
}

// Frames that fail in the SDK while the stream runs: it is taken as lost and brought up
// again, and once the failures end the stream gets its effects back; every answer whole.
TEST_F(SdkRecoveryService, ALostSdkIsBroughtUpAgainWhileTheStreamRuns) {
  const auto state = std::make_unique<frames::HostState>(
      engine::EngineServices{engine::SystemMediaClock(), dumps_});
  state->NewKoSDKEffectEnum.store(0x1);
  CSampleService service(L"LumoraSvc", *state, system_, watcher_);
  service.HandleStart(0, nullptr);
  ASSERT_EQ(service.Status().dwCurrentState, 4u);
  {
    DmftStream stream(kVgaNv12);
    ASSERT_TRUE(AwaitCondition([&] { return stream.Result().processed > 0; }));
    faults_.SetStatus("ProcessingFrame", -3);
    ASSERT_TRUE(AwaitCondition([&] { return !state->Sdk.health.Ready(); }));
    faults_.SetStatus("ProcessingFrame", 0);
    ASSERT_TRUE(AwaitCondition([&] { return state->Sdk.health.Ready(); }));
    const uint64_t before = stream.Result().processed;
    EXPECT_TRUE(AwaitCondition([&] { return stream.Result().processed > before; }))
        << "no processed frame after the recovery";
    stream.Stop();
    EXPECT_EQ(stream.Result().torn, 0u);
  }
  EXPECT_GE(state->Sdk.health.Report().recoveries, 1u);
  service.HandleStop();
  EXPECT_FALSE(service.ThreadsLeftRunning());
  // The processing thread's messages are written by the time the stop ends.
  EXPECT_GE(CountStarting("KoSDK is lost: 3 frames in a row failed in it"), 1u);
  EXPECT_GE(CountStarting("RecoverKoSDK, KoSDK is ready again after "), 1u);
}

// The recovery waits a second for its next try; the stop wakes it: the stop ends every
// thread well within a bound shorter than that wait.
TEST_F(SdkRecoveryService, AStopEndsARecoveryThatWaitsForItsNextTry) {
  faults_.SetDevices({});
  const auto state = std::make_unique<frames::HostState>(
      engine::EngineServices{engine::SystemMediaClock(), dumps_});
  CSampleService service(L"LumoraSvc", *state, system_, watcher_, milliseconds(300));
  service.HandleStart(0, nullptr);
  ASSERT_EQ(service.Status().dwCurrentState, 4u);
  // The recovery's thread has long reached its wait of a second for the next try.
  std::this_thread::sleep_for(milliseconds(200));
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_FALSE(service.ThreadsLeftRunning());
}

}  // namespace
