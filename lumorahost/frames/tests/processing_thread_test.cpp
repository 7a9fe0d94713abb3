// The processing thread against a fake SDK: a frame handed over comes back as a published
// result and an idle signal; dumps every N-th frame with the duration; the format codes;
// the end of a CMD_SETUP period, and only by a frame of that period; a stop that wakes the
// thread without a transform; the buffers of a frame the SDK keeps.
#include "frames/processing_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "channel/frame_channel.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "os/media_clock.h"

namespace frames {
namespace {

using engine::testing::FakeSdk;
using kernel::WaitResult;

class SteppingClock final : public engine::MediaClock {
 public:
  std::atomic<int64_t> now{0};
  int64_t Now() override { return now.fetch_add(15000); }  // 1.5 ms a reading
};

class ProcessingThreadTest : public ::testing::Test {
 protected:
  ProcessingThreadTest() { StartHost(engine::TransformSettings{}); }
  ~ProcessingThreadTest() override { StopHost(); }

  // A new host whose transform has `settings`, with the fake SDK and its processing thread.
  void StartHost(const engine::TransformSettings& settings) {
    StopHost();
    state_ = std::make_unique<HostState>(engine::EngineServices{clock_, dumps_, settings});
    state_->Sdk.pKoRenderer.store(&sdk_);
    state_->Sdk.hKoContext.store(FakeSdk::kContext);
    channel::CreateLocalEvents(state_->Channel);
    thread_ = std::make_unique<ProcessingThread>();
    uint32_t error = 0;
    EXPECT_TRUE(thread_->Start(*state_, error));
  }
  void StopHost() {
    if (!thread_) return;
    thread_->Stop();
    thread_.reset();
    channel::CloseChannel(state_->Channel);
  }
  std::vector<std::string> DumpNames() const {
    std::vector<std::string> names;
    for (const auto& dump : dumps_.dumps) names.push_back(dump.name);
    return names;
  }

  // Hands a flat frame over as the worker does: once the thread is idle, into the input
  // buffer it names, in the set-up period in force.
  void HandOver(uint32_t format, uint8_t value = 100) {
    ASSERT_EQ(state_->Channel.hLocalEventCompleteProc.Wait(5000), WaitResult::Signaled);
    const uint32_t size = 64 * 32 * (format == 1 ? 3 : 4) / 2;
    const uint32_t input = state_->Path.nextInput.load();
    std::fill_n(state_->InputBuffer(input), size, value);
    state_->Path.handed = HandedFrame{{64, 32, format == 1 ? 64u : 128u, format},
                                      size,
                                      input,
                                      state_->Frame.isSetupInProgress.load()};
    state_->Channel.hLocalEventStartProc.Set();
  }
  void WaitIdle() {
    ASSERT_EQ(state_->Channel.hLocalEventCompleteProc.Wait(5000), WaitResult::Signaled);
    state_->Channel.hLocalEventCompleteProc.Set();  // the idle token goes back
  }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  SteppingClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  FakeSdk sdk_;
  std::unique_ptr<HostState> state_;
  std::unique_ptr<ProcessingThread> thread_;
};

TEST_F(ProcessingThreadTest, AHandedFrameComesBackAsAPublishedResult) {
  HandOver(1);
  WaitIdle();
  const ResultSlot& newest = state_->Path.results.Newest();
  ASSERT_TRUE(newest.tag.valid);
  EXPECT_EQ(newest.tag.geometry, (channel::FrameGeometry{64, 32, 64, 1}));
  EXPECT_EQ(newest.tag.frameSize, 64u * 32 * 3 / 2);
  EXPECT_EQ(newest.bytes[0], 155);  // the fake SDK's complement
  EXPECT_EQ(sdk_.lastInput.format, kKoImageNv12);
  EXPECT_TRUE(dumps_.dumps.empty());
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(ProcessingThreadTest, FormatsOtherThanNv12GoUnscaledAsThe2ByteFormat) {
  for (uint32_t format : {2u, 7u}) {
    HandOver(format);
    WaitIdle();
    EXPECT_EQ(sdk_.lastInput.format, kKoImageYuy2) << format;
    EXPECT_EQ(sdk_.lastInput.stride, 128) << format;
  }
}

TEST_F(ProcessingThreadTest, AResultTheSdkDidNotGiveWithdrawsTheLastOne) {
  HandOver(1);
  WaitIdle();
  ASSERT_TRUE(state_->Path.results.Newest().tag.valid);
  sdk_.statuses["ProcessingFrame"] = kKoFrameRefused;
  HandOver(1);
  WaitIdle();
  EXPECT_FALSE(state_->Path.results.Newest().tag.valid);
}

TEST_F(ProcessingThreadTest, DumpsEveryNthFrameWithItsDuration) {
  state_->DumpFrameInterval.store(3);
  for (int frame = 1; frame <= 10; ++frame) {
    HandOver(1);
    WaitIdle();
    const bool dumped = frame == 4 || frame == 7 || frame == 10;
    EXPECT_EQ(dumps_.dumps.size(), dumped ? 2u : 0u) << frame;
    if (dumped) {
      EXPECT_EQ(DumpNames(),
                (std::vector<std::string>{"frame_server_in.yuv", "frame_server_out.yuv"}));
      // Two clock readings 1.5 ms apart: reported as 1.
      EXPECT_EQ(log_.Texts(),
                std::vector<std::wstring>{L"KoSDK processed a frame with duration 1 ms.\n"});
    }
    dumps_.dumps.clear();
    log_.Clear();
  }
}

TEST_F(ProcessingThreadTest, AFrameEndsTheSetupPeriod) {
  state_->Frame.isSetupInProgress.store(1);
  HandOver(1);
  WaitIdle();
  EXPECT_EQ(state_->Frame.isSetupInProgress.load(), 0);
}

// A CMD_SETUP that the worker takes while a frame is in the SDK opens a period of its own,
// which that frame (of the stream before) must not end: the worker would answer the new
// stream with the old one's result. The SDK's seam takes the CMD_SETUP in the middle of
// the transform, as the worker does on its own thread.
TEST_F(ProcessingThreadTest, OnlyAFrameHandedOverInASetupPeriodEndsIt) {
  struct Case {
    int32_t periodAtHandOver;
    int32_t cmdSetupDuringTransform;  // the period the worker opens meanwhile, 0 for none
    int32_t expectedAfter;
  };
  const Case cases[] = {{1, 0, 0}, {1, 2, 2}, {0, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.periodAtHandOver << " then " << c.cmdSetupDuringTransform);
    state_->Frame.isSetupInProgress.store(c.periodAtHandOver);
    sdk_.onProcessingFrame = [this, c] {
      if (c.cmdSetupDuringTransform != 0)
        state_->Frame.isSetupInProgress.store(c.cmdSetupDuringTransform);
    };
    HandOver(1);
    WaitIdle();
    EXPECT_EQ(state_->Frame.isSetupInProgress.load(), c.expectedAfter);
  }
}

TEST_F(ProcessingThreadTest, TheStopWakesTheThreadWhichLeavesWithoutATransform) {
  HandOver(1);
  WaitIdle();
  const long before = std::count(sdk_.calls.begin(), sdk_.calls.end(), "ProcessingFrame");
  thread_->Stop();
  EXPECT_FALSE(thread_->Running());
  EXPECT_EQ(std::count(sdk_.calls.begin(), sdk_.calls.end(), "ProcessingFrame"), before);
}

TEST_F(ProcessingThreadTest, TheBufferTheSdkKeptIsNotReusedUntilItAnswers) {
  engine::TransformSettings settings;
  settings.syncLimitMs = 0;  // the first poll that says "still running" ends the wait
  StartHost(settings);
  sdk_.syncNeverEnds = true;
  HandOver(1);
  WaitIdle();
  const uint8_t* kept = sdk_.lastOutput.data;
  EXPECT_TRUE(state_->Path.results.HasLentBuffer());
  EXPECT_FALSE(state_->Path.results.Newest().tag.valid);
  sdk_.syncNeverEnds = false;
  HandOver(1);
  WaitIdle();
  EXPECT_FALSE(state_->Path.results.HasLentBuffer());  // the SDK answered: the buffer is back
  EXPECT_NE(sdk_.lastOutput.data, kept);
  EXPECT_TRUE(state_->Path.results.Newest().tag.valid);
}

// The SDK keeps reading the input of a frame it kept: the worker is turned to the other
// input buffer until the SDK has answered, and so in turn for each frame it keeps.
TEST_F(ProcessingThreadTest, AFrameTheSdkKeepsKeepsItsInputBuffer) {
  engine::TransformSettings settings;
  settings.syncLimitMs = 0;
  StartHost(settings);
  const uint8_t* const buffers[] = {state_->Buffers.InputFrameBuffer.data(),
                                    state_->Path.SpareInputBuffer.data()};
  sdk_.syncNeverEnds = true;
  HandOver(1, 100);
  WaitIdle();
  EXPECT_EQ(sdk_.lastInput.data, buffers[0]);
  EXPECT_EQ(state_->Path.nextInput.load(), 1u);
  // While the SDK has it, frames pass by in the other buffer and leave it as it was.
  HandOver(1, 50);
  WaitIdle();
  EXPECT_EQ(state_->Path.nextInput.load(), 1u);
  EXPECT_EQ(state_->Buffers.InputFrameBuffer[0], 100);
  // The SDK answers and takes the next frame, from the other buffer, and keeps it too.
  sdk_.syncAnswers = {0};
  HandOver(1, 60);
  WaitIdle();
  EXPECT_EQ(sdk_.lastInput.data, buffers[1]);
  EXPECT_EQ(state_->Path.nextInput.load(), 0u);
  // A frame the SDK finishes in time keeps the worker where it is.
  sdk_.syncNeverEnds = false;
  sdk_.syncAnswers = {0, 0};
  HandOver(1, 70);
  WaitIdle();
  EXPECT_EQ(sdk_.lastInput.data, buffers[0]);
  EXPECT_EQ(state_->Path.nextInput.load(), 0u);
  EXPECT_TRUE(state_->Path.results.Newest().tag.valid);
}

TEST_F(ProcessingThreadTest, ASecondKeptBufferIsLentInTurn) {
  engine::TransformSettings settings;
  settings.syncLimitMs = 0;
  StartHost(settings);
  sdk_.syncNeverEnds = true;
  HandOver(1);
  WaitIdle();
  const uint8_t* first = sdk_.lastOutput.data;
  // The SDK answers for the first frame, then keeps the second.
  sdk_.syncAnswers = {0};
  HandOver(1);
  WaitIdle();
  const uint8_t* second = sdk_.lastOutput.data;
  ASSERT_NE(second, first);
  EXPECT_TRUE(state_->Path.results.HasLentBuffer());
  EXPECT_NE(state_->Path.results.WriteBuffer(), second);
  // While the SDK still holds it, frames pass by and never write into it.
  HandOver(1);
  WaitIdle();
  EXPECT_NE(state_->Path.results.WriteBuffer(), second);
  EXPECT_NE(state_->Path.results.Newest().bytes.data(), second);
}

}  // namespace
}  // namespace frames
