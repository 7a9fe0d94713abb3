// The processing thread against a fake SDK: a frame handed over comes back as a published
// result and an idle signal; dumps every N-th frame with the duration; the format codes;
// the end of a CMD_SETUP period; a stop that wakes the thread without a transform.
#include "frames/processing_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/config/effect_parameters.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/transform/frame_dumps.h"
#include "engine/transform/frame_transform.h"
#include "frames/frame_path.h"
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

class CountingDumps final : public engine::FrameDumps {
 public:
  std::vector<std::string> names;
  bool Write(const char* name, const uint8_t*, size_t) override {
    names.push_back(name);
    return true;
  }
};

class ProcessingThreadTest : public ::testing::Test {
 protected:
  ProcessingThreadTest() {
    DiagnosticMode.store(1);
    engine::UseMediaClock(&clock_);
    engine::UseFrameDumps(&dumps_);
    engine::ResetTransformState();
    engine::Sdk.pKoRenderer.store(&sdk_);
    engine::Sdk.hKoContext.store(FakeSdk::kContext);
    channel::ResetFrameState();
    channel::CreateLocalEvents(channel::Channel);
    Path.results.Reset();
    uint32_t error = 0;
    EXPECT_TRUE(thread_.Start(error));
  }
  ~ProcessingThreadTest() override {
    thread_.Stop();
    channel::CloseChannel(channel::Channel);
    channel::ResetFrameState();
    engine::Sdk.pKoRenderer.store(nullptr);
    engine::Sdk.hKoContext.store(nullptr);
    DumpFrameInterval.store(0);
    engine::UseFrameDumps(nullptr);
    engine::UseMediaClock(nullptr);
    DiagnosticMode.store(0);
  }

  // Hands a flat frame over as the worker does and waits until the thread is idle again.
  void HandOver(uint32_t format, uint8_t value = 100) {
    ASSERT_EQ(channel::Channel.hLocalEventCompleteProc.Wait(5000), WaitResult::Signaled);
    const uint32_t size = 64 * 32 * (format == 1 ? 3 : 4) / 2;
    std::fill_n(channel::Buffers.InputFrameBuffer.begin(), size, value);
    Path.handed = HandedFrame{{64, 32, format == 1 ? 64u : 128u, format}, size};
    channel::Channel.hLocalEventStartProc.Set();
  }
  void WaitIdle() {
    ASSERT_EQ(channel::Channel.hLocalEventCompleteProc.Wait(5000), WaitResult::Signaled);
    channel::Channel.hLocalEventCompleteProc.Set();  // the idle token goes back
  }

  diagnostics::testing::RecordingEventLog log_;
  SteppingClock clock_;
  CountingDumps dumps_;
  FakeSdk sdk_;
  ProcessingThread thread_;
};

TEST_F(ProcessingThreadTest, AHandedFrameComesBackAsAPublishedResult) {
  HandOver(1);
  WaitIdle();
  const ResultSlot& newest = Path.results.Newest();
  ASSERT_TRUE(newest.tag.valid);
  EXPECT_EQ(newest.tag.geometry, (channel::FrameGeometry{64, 32, 64, 1}));
  EXPECT_EQ(newest.tag.frameSize, 64u * 32 * 3 / 2);
  EXPECT_EQ(newest.bytes[0], 155);  // the fake SDK's complement
  EXPECT_EQ(sdk_.lastInput.format, kKoImageNv12);
  EXPECT_TRUE(dumps_.names.empty());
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
  ASSERT_TRUE(Path.results.Newest().tag.valid);
  sdk_.statuses["ProcessingFrame"] = kKoFrameRefused;
  HandOver(1);
  WaitIdle();
  EXPECT_FALSE(Path.results.Newest().tag.valid);
}

TEST_F(ProcessingThreadTest, DumpsEveryNthFrameWithItsDuration) {
  DumpFrameInterval.store(3);
  for (int frame = 1; frame <= 10; ++frame) {
    HandOver(1);
    WaitIdle();
    const bool dumped = frame == 4 || frame == 7 || frame == 10;
    EXPECT_EQ(dumps_.names.size(), dumped ? 2u : 0u) << frame;
    if (dumped) {
      EXPECT_EQ(dumps_.names,
                (std::vector<std::string>{"frame_server_in.yuv", "frame_server_out.yuv"}));
      // Two clock readings 1.5 ms apart: reported as 1.
      EXPECT_EQ(log_.Texts(),
                std::vector<std::wstring>{L"KoSDK processed a frame with duration 1 ms.\n"});
    }
    dumps_.names.clear();
    log_.Clear();
  }
}

TEST_F(ProcessingThreadTest, AFrameEndsTheSetupPeriod) {
  channel::Frame.isSetupInProgress.store(1);
  HandOver(1);
  WaitIdle();
  EXPECT_EQ(channel::Frame.isSetupInProgress.load(), 0);
}

TEST_F(ProcessingThreadTest, TheStopWakesTheThreadWhichLeavesWithoutATransform) {
  HandOver(1);
  WaitIdle();
  const long before = std::count(sdk_.calls.begin(), sdk_.calls.end(), "ProcessingFrame");
  thread_.Stop();
  EXPECT_FALSE(thread_.Running());
  EXPECT_EQ(std::count(sdk_.calls.begin(), sdk_.calls.end(), "ProcessingFrame"), before);
}

TEST_F(ProcessingThreadTest, TheBufferTheSdkKeptIsNotReusedUntilItAnswers) {
  engine::TransformSettings settings;
  settings.syncLimitMs = 0;  // the first poll that says "still running" ends the wait
  engine::UseTransformSettings(settings);
  sdk_.syncNeverEnds = true;
  HandOver(1);
  WaitIdle();
  const uint8_t* kept = sdk_.lastOutput.data;
  EXPECT_TRUE(Path.results.HasLentBuffer());
  EXPECT_FALSE(Path.results.Newest().tag.valid);
  sdk_.syncNeverEnds = false;
  HandOver(1);
  WaitIdle();
  EXPECT_FALSE(Path.results.HasLentBuffer());  // the SDK answered: the buffer is back
  EXPECT_NE(sdk_.lastOutput.data, kept);
  EXPECT_TRUE(Path.results.Newest().tag.valid);
}

TEST_F(ProcessingThreadTest, ASecondKeptBufferIsLentInTurn) {
  engine::TransformSettings settings;
  settings.syncLimitMs = 0;
  engine::UseTransformSettings(settings);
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
  EXPECT_TRUE(Path.results.HasLentBuffer());
  EXPECT_NE(Path.results.WriteBuffer(), second);
  // While the SDK still holds it, frames pass by and never write into it.
  HandOver(1);
  WaitIdle();
  EXPECT_NE(Path.results.WriteBuffer(), second);
  EXPECT_NE(Path.results.Newest().bytes.data(), second);
}

}  // namespace
}  // namespace frames
