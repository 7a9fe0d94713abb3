// The frame path while the SDK is brought up again, against the fake SDK: the worker, the
// processing thread and the set-up launcher running the set-up thread's procedure. A lost
// SDK is recovered on the set-up thread while the worker answers every request at once
// with its own input and hands nothing over; a stop during a try waits for it only within
// its bound; afterwards frames are processed again, and no result of the replaced SDK is
// ever an answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "channel/frame_channel.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "engine/bringup/sdk_bringup.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/frame_worker.h"
#include "frames/host_state.h"
#include "frames/processing_thread.h"
#include "frames/setup_launcher.h"

namespace frames {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr channel::FrameGeometry kVga{640, 480, 640, DMFT_FORMAT_NV12};
constexpr uint32_t kVgaBytes = 640 * 480 * 3 / 2;

class QuietService final : public WorkerService {
 public:
  void SignalWorkerExited() override {}
  void LogServiceInformation(const wchar_t*) override {}
};

class SdkRecoveryPath : public ::testing::Test {
 protected:
  SdkRecoveryPath() {
    HostState& state = *state_;
    EXPECT_EQ(InitKoSDKSupportThreadFunction(state.Sdk, state.clock, sdk_), 0);
    state.Sdk.health.MarkReady(*state.Sdk.chosenDevice);
    EXPECT_TRUE(channel::CreateSharedMemory(state.Channel));
    state.NewKoSDKEffectEnum.store(0x1);
    setup_.RunHere();
    channel::CreateLocalEvents(state.Channel);
    uint32_t error = 0;
    EXPECT_TRUE(processing_.Start(state, error));
    EXPECT_TRUE(worker_.Start(service_, state, setup_, error));
    record_ = state.Channel.pDMFTSharedData.load();
    start_ = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
    complete_ = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  }
  ~SdkRecoveryPath() override {
    worker_.RequestStop();
    state_->Channel.hEventStartProc.Set();
    worker_.Join();
    setup_.RequestStop();
    setup_.StopAndWait();
    processing_.Stop();
    TeardownKoSDKSupport(state_->Sdk);
    channel::CloseChannel(state_->Channel);
  }

  // One frame of `value` with a marker byte of its own; the answer.
  Bytes Request(uint8_t value) {
    record_->dwWidth = kVga.width;
    record_->dwHeight = kVga.height;
    record_->dwStride = kVga.stride;
    record_->dwMediaFormat = kVga.mediaFormat;
    record_->dwCmd = CMD_PROCESS;
    std::memset(record_->frameData, value, kVgaBytes);
    start_.Set();
    EXPECT_EQ(complete_.Wait(5000), kernel::WaitResult::Signaled) << "no answer";
    return Bytes(record_->frameData, record_->frameData + kVgaBytes);
  }
  // Sends frames of values from `first` to first + 31 until one comes back processed (the
  // fake SDK writes the complement of an earlier one), at most `limit`; whether one did.
  // A processed answer of another range (the complement of a frame sent before) counts in
  // `foreign`.
  bool ProcessedWithin(int limit, uint8_t first, int& foreign) {
    for (int i = 0; i < limit; ++i) {
      const Bytes answer = Request(static_cast<uint8_t>(first + i % 32));
      const uint8_t source = static_cast<uint8_t>(~answer[5]);
      const bool ownRange = source >= first && source < first + 32;
      if (answer[5] >= 0x80 && !ownRange) ++foreign;
      if (answer[5] >= 0x80 && ownRange) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool AwaitReady() {
    for (int i = 0; i < 5000 && !state_->Sdk.health.Ready(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state_->Sdk.health.Ready();
  }
  // Makes the next bring-up wait in CreateRenderer until Release; InTry says whether it
  // is there within `bound`.
  void HoldBringUp() {
    sdk_.onCreateRenderer = [future = release_.get_future().share(), this] {
      entered_.store(true);
      future.wait();
    };
  }
  bool InTry(std::chrono::milliseconds bound) const {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!entered_.load() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return entered_.load();
  }
  void Release() { release_.set_value(); }

  diagnostics::testing::DiagnosticModeScope mode_{2};
  engine::testing::FakeMediaClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  std::atomic<bool> entered_{false};  // the held bring-up has begun
  engine::testing::FakeSdk sdk_;
  const std::unique_ptr<HostState> state_ =
      std::make_unique<HostState>(engine::EngineServices{clock_, dumps_, {}, &sdk_, nullptr});
  QuietService service_;
  SetupLauncher setup_{*state_, Setup_KOSDK_Effect_ThreadFunction};
  ProcessingThread processing_;
  WorkerThread worker_;
  DMFTSharedData* record_ = nullptr;
  kernel::Event start_, complete_;
  std::promise<void> release_;
};

TEST_F(SdkRecoveryPath, TheWorkerNeverWaitsForARecoveryAndHandsNothingOverMeanwhile) {
  int foreign = 0;
  ASSERT_TRUE(ProcessedWithin(50, 0x10, foreign)) << "no processed answer before the loss";
  HoldBringUp();
  ASSERT_TRUE(state_->Sdk.health.MarkLost(engine::SdkFailure::FramesFailing, -2, 0));
  // The request that starts the recovery, then 100 while the bring-up hangs in the SDK:
  // each answered at once with its own input.
  Request(0x01);
  const uint64_t handed = state_->Path.handedOver.load();
  int ownInput = 0;
  for (int i = 0; i < 100; ++i) {
    const uint8_t value = static_cast<uint8_t>(0x20 + i % 32);
    const Bytes answer = Request(value);
    if (answer == Bytes(kVgaBytes, value)) ++ownInput;
  }
  EXPECT_EQ(ownInput, 100);
  EXPECT_EQ(state_->Path.handedOver.load(), handed) << "a frame went to the SDK while it was down";
  EXPECT_FALSE(state_->Sdk.health.Ready());
  Release();
  ASSERT_TRUE(AwaitReady());
  EXPECT_EQ(state_->Sdk.health.Report().recoveries, 1u);
  EXPECT_EQ(state_->KoSDKEffectEnum.load(), 0x1u);
  // Results of the replaced SDK (frames of 0x10 to 0x2F) are never an answer again.
  foreign = 0;
  EXPECT_TRUE(ProcessedWithin(50, 0x50, foreign)) << "no processed answer after the recovery";
  EXPECT_EQ(foreign, 0) << "an answer made by the replaced SDK";
}

TEST_F(SdkRecoveryPath, AStopDuringATryWaitsForItOnlyWithinItsBound) {
  HoldBringUp();
  ASSERT_TRUE(state_->Sdk.health.MarkLost(engine::SdkFailure::FrameKept, 1, 0));
  Request(0x01);  // starts the recovery
  ASSERT_TRUE(InTry(std::chrono::seconds(10))) << "the recovery's try did not start";
  setup_.RequestStop();
  EXPECT_FALSE(setup_.StopAndWait(std::chrono::milliseconds(200)))
      << "the try in the SDK cannot be cut short";
  Release();
  EXPECT_TRUE(setup_.StopAndWait(std::chrono::milliseconds(10000)));
}

}  // namespace
}  // namespace frames
