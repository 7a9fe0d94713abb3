// The frame transform against a fake SDK: what the SDK is given, the scaled path with
// its filled remainder and padded rows, refusals and their dumps, failed and hung syncs,
// and the frames that pass by the SDK.
#include "engine/transform/frame_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/testing/recording_frame_dumps.h"
#include "os/short_pause.h"

namespace engine {
namespace {

using testing::FakeSdk;
using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

std::atomic<uint64_t> fakeNowMs{0};
uint64_t FakeClock() { return fakeNowMs.load(); }
// Each reading a millisecond after the last, so that a sync that never ends runs out.
uint64_t TickingClock() { return fakeNowMs.fetch_add(1); }

// An NV12 frame of `stride`-byte rows: luma and chroma from the given functions of the
// column and row, padding bytes 0xEE.
struct Frame {
  int32_t width, height, stride;
  Bytes bytes;
  Frame(int32_t w, int32_t h, int32_t s, uint8_t (*luma)(int32_t, int32_t),
        uint8_t (*chroma)(int32_t, int32_t))
      : width(w), height(h), stride(s), bytes(static_cast<size_t>(s) * h * 3 / 2, 0xEE) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) bytes[static_cast<size_t>(y) * s + x] = luma(x, y);
    for (int32_t y = 0; y < h / 2; ++y)
      for (int32_t x = 0; x < w; ++x) bytes[static_cast<size_t>(h + y) * s + x] = chroma(x, y);
  }
};

uint8_t Flat(int32_t, int32_t) { return 100; }
uint8_t FlatChroma(int32_t, int32_t) { return 128; }
uint8_t Stripes(int32_t x, int32_t y) { return static_cast<uint8_t>((x / 4 + y / 3) * 7); }

class FrameTransformTest : public ::testing::Test {
 protected:
  FrameTransformTest() {
    fakeNowMs = 1'000'000;
    TransformSettings settings;
    settings.clock = FakeClock;
    NewTransformer(settings);
    Sdk.pKoRenderer.store(&sdk_);
    Sdk.hKoContext.store(FakeSdk::kContext);
    std::snprintf(Sdk.CacheFolderPath, sizeof Sdk.CacheFolderPath, "C:\\cache\\kelpiehome");
  }
  TransformResult Run(const Frame& frame, Bytes& output, bool resize = true) {
    output.assign(std::max<size_t>(frame.bytes.size(), 4), 0x33);
    const TransformFrame request{frame.width,
                                 frame.height,
                                 frame.stride,
                                 static_cast<uint32_t>(frame.bytes.size()),
                                 resize ? kKoImageNv12 : kKoImageYuy2,
                                 frame.bytes.data(),
                                 output.data()};
    return resize ? transformer_->TransformResize(request)
                  : transformer_->TransformNoResize(request);
  }
  Strings Messages() {
    Strings texts;
    for (const auto& text : log_.Texts()) texts.emplace_back(text.begin(), text.end());
    log_.Clear();
    return texts;
  }
  long Count(const std::string& call) {
    return std::count(sdk_.calls.begin(), sdk_.calls.end(), call);
  }
  // A frame of 640x480 processed on the fake microsecond clock, with `pauses` the pause
  // seam's record: its SyncOperation calls, the time it took and its longest pause (the
  // sleep before the first poll, when there was one).
  struct TimedWait {
    long calls;
    uint64_t tookUs, sleptUs;
  };
  TimedWait RunTimed(std::vector<std::chrono::microseconds>& pauses);

  // A new transformer of the SDK objects and dumps here with `settings`, as a new host has.
  void NewTransformer(const TransformSettings& settings) {
    transformer_ = std::make_unique<FrameTransformer>(Sdk, dumps_, settings);
  }
  void NewTransformerWithDefaults() { NewTransformer(TransformSettings{}); }
  bool SdkStillBusy() const { return transformer_->SdkStillBusy(); }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  testing::RecordingFrameDumps dumps_;
  FakeSdk sdk_;
  SdkObjects Sdk;
  std::unique_ptr<FrameTransformer> transformer_;
};

// Every byte of the picture's planes (not the padding).
bool PictureAll(const Bytes& bytes, const Frame& f, uint8_t lumaValue, uint8_t chromaValue) {
  for (int32_t y = 0; y < f.height + f.height / 2; ++y) {
    for (int32_t x = 0; x < f.width; ++x) {
      if (bytes[static_cast<size_t>(y) * f.stride + x] != (y < f.height ? lumaValue : chromaValue))
        return false;
    }
  }
  return true;
}

TEST_F(FrameTransformTest, TallFramesAreScaledForTheSdkAndEveryPixelOfTheResultIsWritten) {
  // A flat frame comes back as the flat complement: any stale or unwritten pixel shows.
  const struct {
    int32_t width, height, sdkWidth, sdkHeight;
  } cases[] = {{1920, 1080, 1280, 720},
               {1600, 1200, 800, 600},
               {2560, 1080, 1280, 540},
               {1366, 768, 682, 384}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Frame frame(c.width, c.height, c.width, Flat, FlatChroma);
    Bytes output;
    EXPECT_EQ(Run(frame, output), TransformResult::Processed);
    EXPECT_EQ(sdk_.lastInput.width, c.sdkWidth);
    EXPECT_EQ(sdk_.lastInput.height, c.sdkHeight);
    EXPECT_EQ(sdk_.lastInput.stride, c.sdkWidth);
    EXPECT_EQ(sdk_.lastOutput.width, c.sdkWidth);
    EXPECT_EQ(sdk_.lastOutput.format, kKoImageNv12);
    EXPECT_TRUE(PictureAll(output, frame, 155, 127));
  }
  EXPECT_EQ(sdk_.lastCacheFolder, "C:\\cache\\kelpiehome");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FrameTransformTest, AFrameOfAtMost720RowsGoesToTheSdkAsItIsWithItsStride) {
  const Frame frame(1280, 720, 1408, Stripes, FlatChroma);
  Bytes output;
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  EXPECT_EQ(sdk_.lastInput.data, frame.bytes.data());
  EXPECT_EQ(sdk_.lastOutput.data, output.data());
  EXPECT_EQ(sdk_.lastInput.stride, 1408);
  EXPECT_EQ(sdk_.lastInput.width, 1280);
  EXPECT_EQ(sdk_.lastInput.height, 720);
  EXPECT_EQ(output[5 * 1408 + 9], static_cast<uint8_t>(~frame.bytes[5 * 1408 + 9]));
}

// The channel copies a 2-byte frame as packed rows of twice its width, so that is what the
// SDK is given, whatever the header's stride: rows at a wider stride would reach past the
// frame's bytes into an earlier frame's (and past the buffers of exactly its size here).
TEST_F(FrameTransformTest, ATwoByteFrameGoesToTheSdkAsPackedRowsWhateverItsStride) {
  constexpr int32_t kWidth = 320, kHeight = 240;
  constexpr size_t kBytes = size_t{kWidth} * kHeight * 2;
  Bytes input(kBytes);
  for (size_t i = 0; i < kBytes; ++i) input[i] = static_cast<uint8_t>(i * 7 + i / 640);
  for (const int32_t stride : {640, 1280, 0, 100}) {
    SCOPED_TRACE(stride);
    Bytes output(kBytes, 0x33);
    const TransformFrame request{kWidth,       kHeight,      stride,       kBytes,
                                 kKoImageYuy2, input.data(), output.data()};
    ASSERT_EQ(transformer_->TransformNoResize(request), TransformResult::Processed);
    EXPECT_EQ(sdk_.lastInput.stride, kWidth * 2);
    EXPECT_EQ(sdk_.lastOutput.stride, kWidth * 2);
    EXPECT_EQ(sdk_.lastInput.width, kWidth);
    EXPECT_EQ(sdk_.lastInput.height, kHeight);
    for (size_t i = 0; i < kBytes; ++i) {
      ASSERT_EQ(output[i], static_cast<uint8_t>(~input[i])) << "byte " << i;
    }
  }
}

TEST_F(FrameTransformTest, ATallFrameWithPaddedRowsGivesTheSamePictureAsWithout) {
  const Frame plain(1920, 1080, 1920, Stripes, Stripes);
  const Frame padded(1920, 1080, 2048, Stripes, Stripes);
  Bytes plainOut, paddedOut;
  ASSERT_EQ(Run(plain, plainOut), TransformResult::Processed);
  ASSERT_EQ(Run(padded, paddedOut), TransformResult::Processed);
  for (int32_t row = 0; row < 1080 + 540; ++row) {
    const auto plainRow = plainOut.begin() + static_cast<ptrdiff_t>(row) * 1920;
    const auto paddedRow = paddedOut.begin() + static_cast<ptrdiff_t>(row) * 2048;
    ASSERT_TRUE(std::equal(plainRow, plainRow + 1920, paddedRow)) << "row " << row;
    // The bytes after the picture's row are the input's own.
    ASSERT_TRUE(std::all_of(paddedRow + 1920, paddedRow + 2048, [](uint8_t b) {
      return b == 0xEE;
    })) << row;
  }
}

TEST_F(FrameTransformTest, ARefusedFrameIsDumpedOnceAMinuteAndPassedThrough) {
  for (KoExpVimaStatus refusal : {kKoFrameRefused, kKoFrameRefusedAlt}) {
    SCOPED_TRACE(refusal);
    NewTransformerWithDefaults();
    TransformSettings settings;
    settings.clock = FakeClock;
    NewTransformer(settings);
    dumps_.dumps.clear();
    sdk_.statuses["ProcessingFrame"] = refusal;
    const Frame frame(1920, 1080, 1920, Stripes, Stripes);
    Bytes output;
    EXPECT_EQ(Run(frame, output), TransformResult::PassedThrough);
    EXPECT_EQ(output, frame.bytes);
    EXPECT_EQ(Count("SyncOperation"), 0);
    ASSERT_EQ(dumps_.dumps.size(), 1u);
    EXPECT_EQ(dumps_.dumps[0].name, "KoSDK_In_Frame_Error.yuv");
    EXPECT_EQ(dumps_.dumps[0].bytes.size(), 1280u * 720 * 3 / 2);  // the frame as the SDK saw it
    EXPECT_EQ(Messages(),
              (Strings{"!!! KoSDK ProcessingFrame() failed in TransformImage_KOSDK_Effect_Resize: "
                       "KoExpVimaStatus = " +
                           std::to_string(refusal) + ", GetLastError = 87, framesize:[1280,720]\n",
                       "Passthrough current frame. Dump the frame to c:\\app_dump\\..."}));

    fakeNowMs += 59'999;
    Run(frame, output);
    EXPECT_EQ(dumps_.dumps.size(), 1u);
    fakeNowMs += 1;
    Run(frame, output);
    EXPECT_EQ(dumps_.dumps.size(), 2u);
    sdk_.calls.clear();
    Messages();
  }
  // The other variant dumps the whole frame as the channel sized it.
  NewTransformerWithDefaults();
  sdk_.statuses["ProcessingFrame"] = kKoFrameRefusedAlt;
  const Frame packed(640, 480, 1280, Stripes, Stripes);
  Bytes output;
  EXPECT_EQ(Run(packed, output, false), TransformResult::PassedThrough);
  ASSERT_EQ(dumps_.dumps.size(), 3u);
  EXPECT_EQ(dumps_.dumps[2].bytes, packed.bytes);
  EXPECT_EQ(Messages().front().rfind(
                "!!! KoSDK ProcessingFrame() failed in TransformImage_KOSDK_Effect_NoResize: ", 0),
            0u);
}

TEST_F(FrameTransformTest, SyncAnswersAndFailures) {
  const Frame frame(640, 480, 640, Flat, FlatChroma);
  Bytes output;
  // Still running three times, then finished: four polls, the result used.
  sdk_.syncAnswers = {1, 1, 1, 0};
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  EXPECT_EQ(Count("SyncOperation"), 4);
  EXPECT_TRUE(PictureAll(output, frame, 155, 127));

  // Another failing ProcessingFrame status still waits, and uses what the SDK wrote.
  sdk_.statuses["ProcessingFrame"] = -2;
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  EXPECT_TRUE(PictureAll(output, frame, 155, 127));
  sdk_.statuses.clear();
  Messages();

  // A failed sync: the input passes through, or (the other variant) nothing is written.
  sdk_.syncAnswers = {-2};
  EXPECT_EQ(Run(frame, output), TransformResult::PassedThrough);
  EXPECT_EQ(output, frame.bytes);
  const Frame packed(640, 480, 1280, Stripes, Stripes);
  sdk_.syncAnswers = {1, -2};
  EXPECT_EQ(Run(packed, output, false), TransformResult::OutputUntouched);
  EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0x33; }));
  // Three frames in a row have failed in the SDK (the processing one and both syncs).
  EXPECT_EQ(Messages(),
            (Strings{"KoSDK SyncOperation failed! KoExpVimaStatus = -2, GetLastError = "
                     "87, framesize:[640,480]\n",
                     "KoSDK is lost: 3 frames in a row failed in it (the last with -2).\n",
                     "SyncOperation failed!\n"}));
  EXPECT_FALSE(SdkStillBusy());
  EXPECT_EQ(Sdk.health.State(), SdkHealthState::Lost);
}

// What makes the SDK count as lost: three frames in a row that fail in it (a processing
// status other than success and the two refusals, or a failing sync), or a frame it keeps
// past the sync's bound. Refusals and failed preparations say nothing of the device, and a
// frame that succeeds starts the count again.
TEST_F(FrameTransformTest, TheSdkIsLostAfterThreeFailingFramesInARowOrAKeptFrame) {
  enum Outcome { Ok, SubmitFails, Refused, SyncFails, PrepareFails, Kept };
  struct Case {
    const char* what;
    std::vector<Outcome> frames;
    SdkFailure lostFor;  // None: still ready
  };
  const Case cases[] = {
      {"three failing submissions",
       {SubmitFails, SubmitFails, SubmitFails},
       SdkFailure::FramesFailing},
      {"three failing syncs", {SyncFails, SyncFails, SyncFails}, SdkFailure::FramesFailing},
      {"two, a success, two",
       {SubmitFails, SyncFails, Ok, SyncFails, SubmitFails},
       SdkFailure::None},
      {"refusals between failures",
       {SubmitFails, Refused, SubmitFails, Refused, SubmitFails},
       SdkFailure::FramesFailing},
      {"refusals only", {Refused, Refused, Refused, Refused}, SdkFailure::None},
      {"failed preparations", {PrepareFails, PrepareFails, PrepareFails}, SdkFailure::None},
      {"a frame kept past the bound", {Kept}, SdkFailure::FrameKept},
  };
  const Frame frame(640, 480, 640, Flat, FlatChroma);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransformSettings settings;
    settings.clock = TickingClock;
    settings.syncLimitMs = 10;
    NewTransformer(settings);
    Sdk.health.MarkReady(testing::Device(0, "Fake iGPU"));
    for (const Outcome outcome : c.frames) {
      sdk_.statuses.clear();
      sdk_.syncAnswers.clear();
      sdk_.syncNeverEnds = outcome == Kept;
      if (outcome == SubmitFails) sdk_.statuses["ProcessingFrame"] = -2;
      if (outcome == Refused) sdk_.statuses["ProcessingFrame"] = kKoFrameRefused;
      if (outcome == PrepareFails) sdk_.statuses["PrepareProcessing"] = -9;
      if (outcome == SyncFails) sdk_.syncAnswers = {-3};
      Bytes output;
      Run(frame, output);
    }
    sdk_.syncNeverEnds = false;
    const SdkHealthReport report = Sdk.health.Report();
    EXPECT_EQ(report.state,
              c.lostFor == SdkFailure::None ? SdkHealthState::Ready : SdkHealthState::Lost);
    if (c.lostFor != SdkFailure::None) {
      EXPECT_EQ(report.failure, c.lostFor);
    }
  }
}

// Once the SDK has been replaced, a frame the old one kept is forgotten: the next frame
// goes to the new one.
TEST_F(FrameTransformTest, AFrameTheReplacedSdkKeptIsForgotten) {
  TransformSettings settings;
  settings.clock = TickingClock;
  settings.syncLimitMs = 10;
  NewTransformer(settings);
  const Frame frame(640, 480, 640, Flat, FlatChroma);
  Bytes output;
  sdk_.syncNeverEnds = true;
  ASSERT_EQ(Run(frame, output), TransformResult::SdkKeptFrame);
  ASSERT_TRUE(SdkStillBusy());
  transformer_->ForgetSdk();
  EXPECT_FALSE(SdkStillBusy());
  sdk_.syncNeverEnds = false;
  sdk_.calls.clear();
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  EXPECT_EQ(Count("ProcessingFrame"), 1);
}

// Pauses through the seam only, each recorded; after `endAfter` of them the SDK answers.
class RecordingPause final : public threads::ShortPause {
 public:
  RecordingPause(FakeSdk& sdk, size_t endAfter) : sdk_(sdk), endAfter_(endAfter) {}
  void For(std::chrono::microseconds length) override {
    lengths.push_back(length);
    if (lengths.size() == endAfter_) sdk_.syncNeverEnds = false;
  }
  std::vector<std::chrono::microseconds> lengths;

 private:
  FakeSdk& sdk_;
  const size_t endAfter_;
};

// Time in microseconds that moves only through the pauses and the polls.
std::atomic<uint64_t> fakeMicros{0};
uint64_t FakeMicros() { return fakeMicros.load(); }

// Each pause recorded; the time moves by its length.
class AdvancingPause final : public threads::ShortPause {
 public:
  void For(std::chrono::microseconds length) override {
    lengths.push_back(length);
    fakeMicros += static_cast<uint64_t>(length.count());
  }
  std::vector<std::chrono::microseconds> lengths;
};

FrameTransformTest::TimedWait FrameTransformTest::RunTimed(
    std::vector<std::chrono::microseconds>& pauses) {
  const Frame vga(640, 480, 640, Flat, FlatChroma);
  sdk_.calls.clear();
  pauses.clear();
  const uint64_t before = fakeMicros.load();
  Bytes output;
  EXPECT_EQ(Run(vga, output), TransformResult::Processed);
  uint64_t slept = 0;
  for (const auto length : pauses) {
    slept = std::max<uint64_t>(slept, static_cast<uint64_t>(length.count()));
  }
  return TimedWait{Count("SyncOperation"), fakeMicros.load() - before, slept};
}

// Settings on time that moves only through `pause` and the polls, and an SDK whose frames
// finish `takesUs` after their submission (read at each poll), each poll taking 10 us.
TransformSettings TimedSdk(FakeSdk& sdk, threads::ShortPause& pause, const uint64_t& takesUs) {
  TransformSettings settings;
  settings.clock = FakeClock;
  settings.microseconds = FakeMicros;
  settings.pause = &pause;
  const auto submittedUs = std::make_shared<uint64_t>(0);
  sdk.onProcessingFrame = [submittedUs] { *submittedUs = fakeMicros.load(); };
  sdk.syncDone = [submittedUs, &takesUs] {
    fakeMicros += 10;  // each poll takes a while
    return fakeMicros.load() >= *submittedUs + takesUs;
  };
  return settings;
}

// The wait for a frame against an SDK that takes a known time: the first frame of a
// geometry and configuration polls from the start; the next ones sleep for most of what
// the SDK took and then poll a few times; a slower frame is polled on to its end within
// the bound; a failing one ends at once; another geometry or configuration, or an estimate
// switched off, polls from the start again.
TEST_F(FrameTransformTest, TheWaitSleepsForTheSdksKnownTimeBeforeItPolls) {
  AdvancingPause pause;
  uint64_t takesUs = 8000;
  TransformSettings settings = TimedSdk(sdk_, pause, takesUs);
  NewTransformer(settings);
  const Frame vga(640, 480, 640, Flat, FlatChroma);
  const Frame other(320, 240, 320, Flat, FlatChroma);
  struct Polls {
    long calls;
    uint64_t longestPauseUs;
  };
  const auto frame = [&](const Frame& f, TransformResult expected) {
    sdk_.calls.clear();
    pause.lengths.clear();
    Bytes output;
    EXPECT_EQ(Run(f, output), expected);
    uint64_t longest = 0;
    for (const auto length : pause.lengths) {
      longest = std::max<uint64_t>(longest, static_cast<uint64_t>(length.count()));
    }
    return Polls{Count("SyncOperation"), longest};
  };

  const Polls first = frame(vga, TransformResult::Processed);
  EXPECT_GT(first.calls, 50) << "a first frame is polled from the start";
  EXPECT_LT(first.longestPauseUs, 1000u);
  for (int i = 0; i < 3; ++i) {
    const Polls next = frame(vga, TransformResult::Processed);
    EXPECT_LE(next.calls, 6);
    // The SDK's time as measured (its 8 ms and the polls' overshoot) less a twentieth.
    EXPECT_GE(next.longestPauseUs, 8000u - 400u);
    EXPECT_LT(next.longestPauseUs, 8000u);
  }
  // Slower than its estimate: polled on until it ends, with pauses of 100 us only.
  takesUs = 12000;
  const uint64_t before = fakeMicros.load();
  const Polls slower = frame(vga, TransformResult::Processed);
  EXPECT_GE(fakeMicros.load() - before, 12000u);
  EXPECT_LE(fakeMicros.load() - before, 12000u + 200u) << "an overshoot past the frame's end";
  EXPECT_GT(slower.calls, 6);
  // A failing sync after the sleep: the failure, at once.
  sdk_.syncAnswers = {-2};
  takesUs = 0;
  EXPECT_EQ(frame(vga, TransformResult::PassedThrough).calls, 1);
  takesUs = 8000;
  // Another geometry, another configuration: polled from the start again.
  EXPECT_GT(frame(other, TransformResult::Processed).calls, 50);
  EXPECT_LE(frame(other, TransformResult::Processed).calls, 6);
  Sdk.configChanges.store(Sdk.configChanges.load() + 1);
  EXPECT_GT(frame(other, TransformResult::Processed).calls, 50);
  // Off: every frame polled from the start.
  settings.sleepOnEstimate = false;
  NewTransformer(settings);
  frame(vga, TransformResult::Processed);
  EXPECT_GT(frame(vga, TransformResult::Processed).calls, 50);
}

// An SDK that becomes quicker than the estimate's sleep: the first frame found finished at
// the first poll after its sleep counts that time, and after each such frame the sleep is
// a quarter of the one before, until a frame is found running; its time is the estimate
// from then on. Recorded every time, the sleep's own time would hold the next
// sleeps near it for many frames, each shortened only by the margin.
TEST_F(FrameTransformTest, AnSdkQuickerThanItsEstimateIsMeasuredAgain) {
  AdvancingPause pause;
  uint64_t takesUs = 8000;
  NewTransformer(TimedSdk(sdk_, pause, takesUs));
  using Wait = TimedWait;
  const auto frame = [&] { return RunTimed(pause.lengths); };
  for (int i = 0; i < 3; ++i) frame();
  const Wait steady = frame();
  ASSERT_LE(steady.calls, 6) << "the estimate of 8 ms is in force";

  takesUs = 1000;
  const Wait overslept = frame();
  EXPECT_EQ(overslept.calls, 1) << "finished at the first poll after the sleep";
  EXPECT_EQ(overslept.sleptUs, steady.sleptUs);
  const Wait quarter = frame();
  EXPECT_EQ(quarter.calls, 1);
  // A quarter of what the overslept frame's time (its own sleep) gives.
  EXPECT_LE(quarter.sleptUs, overslept.sleptUs / 4);
  EXPECT_GE(quarter.sleptUs, (overslept.sleptUs - SyncEstimate::kLeastMarginUs) / 4);
  const Wait sixteenth = frame();
  EXPECT_GT(sixteenth.calls, 1) << "found running at its first poll";
  EXPECT_EQ(sixteenth.sleptUs, quarter.sleptUs / 4);
  EXPECT_LT(sixteenth.tookUs, 1000u + 200u);
  for (int i = 0; i < 3; ++i) {
    const Wait next = frame();
    EXPECT_LE(next.calls, 6);
    EXPECT_GE(next.tookUs, 1000u);
    EXPECT_LT(next.tookUs, 1000u + 200u) << "the sleep is the SDK's new time";
    EXPECT_GE(next.sleptUs, 1000u - SyncEstimate::kLeastMarginUs);
  }
}

// A pause whose sleeps (anything longer than a poll's pause of 100 us) end `lateUs`
// after their time, as a timer coarser than it is asked to be.
class LatePause final : public threads::ShortPause {
 public:
  void For(std::chrono::microseconds length) override {
    lengths.push_back(length);
    const auto us = static_cast<uint64_t>(length.count());
    fakeMicros += us + (us > 100 ? lateUs : 0);
  }
  std::vector<std::chrono::microseconds> lengths;
  uint64_t lateUs = 0;
};

// A timer that wakes late: a sleep that ended later than asked shortens the next sleeps by
// that much, so that their first poll comes before the SDK's end again (without it the
// timer holds every frame past the SDK's end, and each such frame quarters the next
// sleep); a timer late by more than the sleep itself gives the frames no sleep, and once
// kFrames of them have passed, a sleep is tried again.
TEST_F(FrameTransformTest, ATimerThatWakesLateIsAskedForThatMuchLess) {
  LatePause pause;
  pause.lateUs = 1500;
  uint64_t takesUs = 8000;
  NewTransformer(TimedSdk(sdk_, pause, takesUs));
  using Wait = TimedWait;
  const auto frame = [&] { return RunTimed(pause.lengths); };
  EXPECT_GT(frame().calls, 50) << "a first frame is polled from the start";
  const Wait overslept = frame();
  ASSERT_GE(overslept.sleptUs, 8000u - 400u);
  EXPECT_EQ(overslept.calls, 1) << "the late timer held it past the SDK's end";
  // The frame after it quarters its sleep (it looked like a quicker SDK) and is measured;
  // from then on the sleep is the SDK's time less the margin and the timer's lateness.
  EXPECT_GT(frame().calls, 1) << "found running at its first poll";
  for (int i = 0; i < 3; ++i) {
    const Wait shortened = frame();
    EXPECT_EQ(shortened.sleptUs, overslept.sleptUs - 1500);
    EXPECT_GT(shortened.calls, 1) << "found running at its first poll";
    EXPECT_LE(shortened.calls, 6);
    EXPECT_LT(shortened.tookUs, 8000u + 200u);
  }

  pause.lateUs = 20000;
  EXPECT_EQ(frame().calls, 1);
  pause.lateUs = 0;
  for (size_t i = 0; i < SyncEstimate::kFrames; ++i) {
    EXPECT_GT(frame().calls, 50) << "frame " << i << ": no sleep after one that late";
  }
  const Wait retried = frame();
  EXPECT_GE(retried.sleptUs, 8000u - 400u) << "the late sleep has aged out";
  EXPECT_LE(retried.calls, 6);
}

TEST_F(FrameTransformTest, ASlowSyncIsWaitedForWithShortPausesOnly) {
  // A sync still running after the first millisecond's polls: every wait between polls
  // is the short pause, never a sleep of the thread's own, and none asks for a millisecond
  // (which on Windows waits for a timer tick). The clock gives the frame 100,000 polls.
  RecordingPause pause(sdk_, 5);
  TransformSettings settings;
  settings.clock = TickingClock;
  settings.syncLimitMs = 100000;
  settings.pause = &pause;
  NewTransformer(settings);
  sdk_.syncNeverEnds = true;
  const Frame frame(640, 480, 640, Flat, FlatChroma);
  Bytes output;
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  ASSERT_EQ(pause.lengths.size(), 5u);
  for (const std::chrono::microseconds length : pause.lengths) {
    EXPECT_GT(length.count(), 0);
    EXPECT_LT(length, std::chrono::milliseconds(1));
  }
}

TEST_F(FrameTransformTest, ASyncThatRunsOutLeavesTheSdkItsBufferUntilItAnswers) {
  TransformSettings settings;
  settings.clock = TickingClock;
  settings.syncLimitMs = 10;
  NewTransformer(settings);
  const Frame frame(640, 480, 640, Stripes, Stripes);
  Bytes kept;
  sdk_.syncNeverEnds = true;
  EXPECT_EQ(Run(frame, kept), TransformResult::SdkKeptFrame);
  EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](uint8_t b) { return b == 0x33; }));
  EXPECT_TRUE(SdkStillBusy());
  EXPECT_EQ(transformer_->SdkFailures(), 1u);
  EXPECT_EQ(transformer_->LastSdkFailure(), 1);
  EXPECT_GE(Count("SyncOperation"), 10);
  EXPECT_EQ(Messages(), (Strings{"KoSDK is lost: a frame has not finished within 10 ms.\n",
                                 "KoSDK SyncOperation failed! KoExpVimaStatus = 1, GetLastError = "
                                 "87, framesize:[640,480]\n"}));

  // While the SDK still has it, frames pass by without being submitted.
  sdk_.calls.clear();
  Bytes output;
  EXPECT_EQ(Run(frame, output), TransformResult::PassedThrough);
  EXPECT_EQ(output, frame.bytes);
  EXPECT_EQ(sdk_.calls, Strings{"SyncOperation"});
  EXPECT_EQ(transformer_->SdkFailures(), 1u) << "a frame passed by is no failure";

  // Once it answers, processing resumes with the same frame.
  sdk_.syncNeverEnds = false;
  sdk_.calls.clear();
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  EXPECT_FALSE(SdkStillBusy());
  EXPECT_EQ(Count("ProcessingFrame"), 1);
  EXPECT_EQ(Messages(),
            Strings{"KoSDK answers again (SyncOperation = 0) after 1 frames passed through.\n"});
}

TEST_F(FrameTransformTest, PrepareProcessingFailureIsReportedAndTheFrameStillProcessed) {
  sdk_.statuses["PrepareProcessing"] = -9;
  const Frame frame(640, 480, 640, Flat, FlatChroma);
  Bytes output;
  EXPECT_EQ(Run(frame, output), TransformResult::Processed);
  EXPECT_EQ(Messages(),
            Strings{"PrepareProcessing failed! KoExpVimaStatus = -9, GetLastError = 87\n"});
}

// Each case follows a 1920x1080 frame, whose scaled pictures are still in the transform's
// scratch buffers: a frame that reached the SDK would be given them, or left unwritten.
TEST_F(FrameTransformTest, FramesThatCannotGoToTheSdkPassThroughWithoutACall) {
  const struct {
    const char* name;
    int32_t width, height, stride;
    bool resize;
    bool noRenderer, noContext;
  } cases[] = {
      {"no interface", 640, 480, 640, true, true, false},
      {"no context", 640, 480, 640, true, false, true},
      {"zero width", 0, 480, 640, true, false, false},
      {"stride shorter than a row", 640, 480, 600, true, false, false},
      {"odd width", 641, 480, 642, true, false, false},
      {"packed odd width", 641, 480, 1282, false, false, false},
      // Tall frames whose processing size, or the frame itself, the scaler cannot write.
      {"2x722: processed at 0x360", 2, 722, 2, true, false, false},
      {"4x800: processed at 2x400", 4, 800, 4, true, false, false},
      {"6x1000: processed at 2x500", 6, 1000, 6, true, false, false},
      {"12x800: processed at 6x400", 12, 800, 12, true, false, false},
      {"12x800 padded", 12, 800, 16, true, false, false},
      {"40x69000: taller than the scaler's limit", 40, 69000, 40, true, false, false},
  };
  const Frame earlier(1920, 1080, 1920, Stripes, Stripes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sdk.pKoRenderer.store(&sdk_);
    Sdk.hKoContext.store(FakeSdk::kContext);
    Bytes earlierOutput;
    ASSERT_EQ(Run(earlier, earlierOutput), TransformResult::Processed);
    sdk_.calls.clear();
    Sdk.pKoRenderer.store(c.noRenderer ? nullptr : &sdk_);
    Sdk.hKoContext.store(c.noContext ? nullptr : FakeSdk::kContext);
    const Frame frame(std::min(std::max(c.width, 2), c.stride), c.height, c.stride, Stripes,
                      Stripes);
    Frame request = frame;
    request.width = c.width;
    Bytes output;
    EXPECT_EQ(Run(request, output, c.resize), TransformResult::PassedThrough);
    EXPECT_TRUE(std::equal(frame.bytes.begin(), frame.bytes.end(), output.begin()));
    EXPECT_TRUE(sdk_.calls.empty());
  }
}

}  // namespace
}  // namespace engine
