// The recovery of the SDK against the fake SDK and a timer of the test's own: the schedule
// of its tries, a bring-up that fails at the start and a GPU that appears later, a lost SDK
// brought up at once, what each failed try leaves, a stop during a wait, the selection in
// force set up from scratch (also one that changed during the recovery), and the messages
// of each change of health.
#include "engine/setup/sdk_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/recovery_timer.h"
#include "engine/bringup/sdk_bringup.h"
#include "engine/engine_state.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/setup/setup_thread.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"

namespace engine::testing {
namespace {

using Strings = std::vector<std::string>;

// Time moves only when the recovery waits: each wait is recorded, and a test may act at
// the N-th one or refuse it as a stop would.
class TestTimer final : public RecoveryTimer {
 public:
  uint64_t NowMs() override { return nowMs; }
  bool Wait(uint64_t milliseconds, const std::atomic<int32_t>& stopRequested,
            const kernel::Event&) override {
    waits.push_back(milliseconds);
    if (onWait) onWait(waits.size());
    if (stopRequested.load() != 0) return false;
    nowMs += milliseconds;
    return true;
  }
  uint64_t nowMs = 100000;
  std::vector<uint64_t> waits;
  std::function<void(size_t)> onWait;
};

class SdkRecovery : public ::testing::Test {
 protected:
  SdkRecovery() {
    state_->Channel.hLocalEventCompleteProc =
        kernel::Event::CreateUnnamed(kernel::EventReset::Auto, true);
  }
  void Recover() {
    SetupRun run{*state_, setupStop_};
    RecoverSdk(run);
  }
  // A bring-up as the service's start does it, which finds no GPU.
  void StartWithoutGpu() {
    sdk_.devices.clear();
    Sdk.health.MarkRecovering();
    ASSERT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 1);
    Sdk.health.MarkNotReady(Sdk.bringupFailure, Sdk.bringupStatus, timer_.nowMs,
                            timer_.nowMs + RetryDelayMs(1));
    Calls();
    Messages();
  }
  // A ready SDK, as after a bring-up that worked.
  void StartReady() {
    ASSERT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 0);
    Sdk.health.MarkReady(*Sdk.chosenDevice);
    Calls();
    Messages();
  }
  Strings Calls() { return std::exchange(sdk_.calls, {}); }
  Strings Messages() {
    Strings texts;
    for (const auto& entry : log_.Entries())
      texts.emplace_back(entry.second.begin(), entry.second.end());
    log_.Clear();
    return texts;
  }
  static long Count(const Strings& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
  }
  static bool Holds(const Strings& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  FakeMediaClock clock_;
  RecordingFrameDumps dumps_;
  FakeSdk sdk_;
  TestTimer timer_;
  const std::unique_ptr<EngineState> state_ =
      std::make_unique<EngineState>(EngineServices{clock_, dumps_, {}, &sdk_, &timer_});
  std::atomic<int32_t> setupStop_{0};
  SdkObjects& Sdk = state_->Sdk;
};

TEST(RecoverySchedule, OneTwoFourEightSixteenThenThirtySeconds) {
  const uint64_t expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
  for (uint32_t tries = 1; tries <= std::size(expected); ++tries) {
    EXPECT_EQ(RetryDelayMs(tries), expected[tries - 1]) << tries << " tries";
  }
}

// The service started before the GPU: each try on the schedule fails and is torn down,
// until the GPU appears; the selection is then set up and the SDK is ready. Said once when
// it is not ready, once when it is back; the bring-up's own messages only on the first try.
TEST_F(SdkRecovery, AStartWithoutGpuIsTriedOnTheScheduleUntilTheGpuAppears) {
  StartWithoutGpu();
  state_->NewKoSDKEffectEnum.store(0x1);
  timer_.onWait = [this](size_t wait) {
    if (wait == 4) sdk_.devices = {Device(0, "Fake iGPU")};
  };
  Recover();
  EXPECT_EQ(timer_.waits, (std::vector<uint64_t>{1000, 2000, 4000, 8000}));
  const Strings calls = Calls();
  // The start's interface and each failed try's are destroyed before the next try.
  EXPECT_EQ(Count(calls, "CreateRenderer"), 4);
  EXPECT_EQ(Count(calls, "DestroyRenderer"), 4);
  EXPECT_EQ(Count(calls, "CreateContext"), 1);
  EXPECT_TRUE(Sdk.health.Ready());
  EXPECT_EQ(Sdk.health.Report().recoveries, 0u) << "it was never ready before";
  EXPECT_EQ(state_->KoSDKEffectEnum.load(), 0x1u);
  ASSERT_FALSE(sdk_.configs.empty());
  EXPECT_EQ(sdk_.configs.back().header.type, kKoConfigSegmentation);
  EXPECT_EQ(sdk_.configs.back().payload.at(0), 1) << "blur is enabled";
  const Strings messages = Messages();
  EXPECT_EQ(Count(messages,
                  "RecoverKoSDK, KoSDK is not ready: EnumerateDevice failed with -5; "
                  "the next try is in 2 s.\n"),
            1);
  EXPECT_EQ(Count(messages, "RecoverKoSDK, KoSDK is ready again after 15 s and 5 tries.\n"), 1);
  EXPECT_EQ(Count(messages, "Starting initializating KoSDK...\n"), 1);
}

TEST_F(SdkRecovery, AnotherFailureIsSaidAgain) {
  StartWithoutGpu();
  timer_.onWait = [this](size_t wait) {
    if (wait == 1) {
      sdk_.devices = {Device(0, "Fake iGPU")};
      sdk_.statuses["CreateDevice"] = -6;
    }
    if (wait == 2) sdk_.statuses["CreateDevice"] = 0;
  };
  Recover();
  EXPECT_TRUE(Sdk.health.Ready());
  const Strings messages = Messages();
  EXPECT_TRUE(Holds(messages,
                    "KoSDK is not ready: CreateDevice failed with -6; the next try "
                    "is in 2 s.\n"));
  EXPECT_EQ(Count(messages, "RecoverKoSDK, KoSDK is ready again after 3 s and 3 tries.\n"), 1);
}

// A lost SDK is tried again at once: the old one goes (context, device, interface), the new
// one comes up, and the selection in force is set up from scratch as the start does it.
TEST_F(SdkRecovery, ALostSdkIsBroughtUpAtOnceWithTheSelectionInForce) {
  StartReady();
  state_->KoSDKEffectEnum.store(0x101);
  state_->NewKoSDKEffectEnum.store(0x101);
  const uint32_t generation = Sdk.health.Generation();
  ASSERT_TRUE(Sdk.health.MarkLost(SdkFailure::FramesFailing, -2, timer_.nowMs));
  Recover();
  EXPECT_TRUE(timer_.waits.empty());
  const Strings calls = Calls();
  const Strings expected = {"DestroyContext", "DestroyDevice",     "DestroyRenderer",
                            "CreateRenderer", "EnumerateDevice 0", "EnumerateDevice 1",
                            "CreateDevice",   "CreateContext",     "SetConfig 1",
                            "SetConfig 2",    "SetConfig 3",       "SetConfig 6",
                            "SetConfig 1",    "SetConfig 2"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(sdk_.configs.at(4).payload.at(0), 1) << "blur enabled";
  EXPECT_EQ(sdk_.configs.at(5).payload.at(0), 1) << "framing enabled";
  EXPECT_TRUE(Sdk.health.Ready());
  EXPECT_EQ(Sdk.health.Report().recoveries, 1u);
  EXPECT_EQ(Sdk.health.Generation(), generation + 1);
  EXPECT_EQ(Count(Messages(), "RecoverKoSDK, KoSDK is ready again after 0 s and 1 tries.\n"), 1);
}

// A lost device's handles are dead: the SDK refuses to release them, and they are let go
// all the same, so that a new device can come.
TEST_F(SdkRecovery, DeadHandlesThatTheSdkRefusesToReleaseAreLetGo) {
  StartReady();
  sdk_.statuses["DestroyContext"] = -2;
  sdk_.statuses["DestroyDevice"] = -2;
  ASSERT_TRUE(Sdk.health.MarkLost(SdkFailure::FrameKept, 1, timer_.nowMs));
  Recover();
  EXPECT_TRUE(Sdk.health.Ready());
  EXPECT_EQ(Count(Calls(), "DestroyRenderer"), 1);
  const Strings messages = Messages();
  EXPECT_EQ(Count(messages, "DestroyContext of a lost device answered -2: its handle is let go.\n"),
            1);
  EXPECT_EQ(Count(messages, "DestroyDevice of a lost device answered -2: its handle is let go.\n"),
            1);
}

// A stop during a wait ends the recovery at once; whatever a failed try made is gone.
TEST_F(SdkRecovery, AStopDuringAWaitEndsItWithNothingLeftOfAFailedTry) {
  for (const size_t stopAt : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(stopAt);
    StartWithoutGpu();
    setupStop_.store(0);
    timer_.waits.clear();
    timer_.onWait = [&](size_t wait) {
      if (wait == stopAt) setupStop_.store(1);
    };
    Recover();
    EXPECT_EQ(timer_.waits.size(), stopAt);
    EXPECT_FALSE(Sdk.health.Ready());
    EXPECT_EQ(Count(Calls(), "CreateRenderer"), static_cast<long>(stopAt - 1));
    if (stopAt == 2) {
      EXPECT_EQ(Sdk.pKoRenderer.load(), nullptr) << "the failed try's interface is left";
    }
    ForgetKoSDK(Sdk);
  }
}

// A change of selection during the recovery is set up by the recovery itself.
TEST_F(SdkRecovery, ASelectionChangedDuringTheRecoveryIsTheOneSetUp) {
  StartWithoutGpu();
  state_->NewKoSDKEffectEnum.store(0x1);
  timer_.onWait = [this](size_t) {
    sdk_.devices = {Device(0, "Fake iGPU")};
    state_->NewKoSDKEffectEnum.store(0x100);
  };
  Recover();
  EXPECT_TRUE(Sdk.health.Ready());
  EXPECT_EQ(state_->KoSDKEffectEnum.load(), 0x100u);
  ASSERT_FALSE(sdk_.configs.empty());
  EXPECT_EQ(sdk_.configs.back().header.type, kKoConfigAutoFraming);
  EXPECT_EQ(sdk_.configs.back().payload.at(0), 1);
}

}  // namespace
}  // namespace engine::testing
