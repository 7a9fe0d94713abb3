// Frames through the interface: the records ProcessingFrame refuses, the asynchronous
// sync, the output written inside the picture only, and the settings a frame runs with.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "process_threads.h"
#include "renderer_fixture.h"
#include "scene_frames.h"
#include "test_configs.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

struct FrameCase {
  const char* what;
  void (*spoil)(KoExpVimaImage& input, KoExpVimaImage& output);
  int32_t expected;
};

const FrameCase kFrameCases[] = {
    {"BGRA frames", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.format = o.format = 1; },
     kInvalidArgument},
    {"format 7", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.format = o.format = 7; },
     kInvalidArgument},
    {"NV12 in, YUY2 out",
     [](KoExpVimaImage&, KoExpVimaImage& o) {
       o.format = kKoExpFormatYuy2;
       o.stride = 16;
     },
     kInvalidArgument},
    {"widths differ", [](KoExpVimaImage&, KoExpVimaImage& o) { o.width = 6; }, kInvalidArgument},
    {"heights differ", [](KoExpVimaImage&, KoExpVimaImage& o) { o.height = 2; }, kInvalidArgument},
    {"width 0", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.width = o.width = 0; },
     kInvalidArgument},
    {"height -4", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.height = o.height = -4; },
     kInvalidArgument},
    {"width 8194", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.width = o.width = 8194; },
     kInvalidArgument},
    {"odd NV12 width", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.width = o.width = 7; },
     kInvalidArgument},
    {"odd NV12 height", [](KoExpVimaImage& i, KoExpVimaImage& o) { i.height = o.height = 3; },
     kInvalidArgument},
    {"NV12 stride below width", [](KoExpVimaImage&, KoExpVimaImage& o) { o.stride = 7; },
     kInvalidArgument},
    {"YUY2 stride below width * 2",
     [](KoExpVimaImage& i, KoExpVimaImage& o) {
       i.format = o.format = kKoExpFormatYuy2;
       i.stride = 16;
       o.stride = 15;
     },
     kInvalidArgument},
    {"odd YUY2 width",
     [](KoExpVimaImage& i, KoExpVimaImage& o) {
       i.format = o.format = kKoExpFormatYuy2;
       i.width = o.width = 7;
     },
     kInvalidArgument},
    {"no input data", [](KoExpVimaImage& i, KoExpVimaImage&) { i.data = nullptr; },
     kInvalidArgument},
    {"no output data", [](KoExpVimaImage&, KoExpVimaImage& o) { o.data = nullptr; },
     kInvalidArgument},
    {"flags set", [](KoExpVimaImage& i, KoExpVimaImage&) { i.flags = 1; }, kInvalidArgument},
    {"reserved set", [](KoExpVimaImage&, KoExpVimaImage& o) { o.reserved[0] = 1; },
     kInvalidArgument},
    {"NV12 as given", [](KoExpVimaImage&, KoExpVimaImage&) {}, kSuccess},
    {"strides differ", [](KoExpVimaImage&, KoExpVimaImage& o) { o.stride = 8; }, kSuccess},
    {"YUY2 of an odd height",
     [](KoExpVimaImage& i, KoExpVimaImage& o) {
       i.format = o.format = kKoExpFormatYuy2;
       i.stride = o.stride = 16;
       i.height = o.height = 3;
     },
     kSuccess},
};

using KoExpFrames = RendererTest;

// Buffers of 16-byte rows hold every form of the table; refused frames leave them alone.
TEST_F(KoExpFrames, EachRuleRefusesAFrameAndSubmitsNothing) {
  const KoExpContext context = NewContext();
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.what);
    TestFrame input(kKoExpFormatNv12, 8, 4, 16);
    TestFrame output(kKoExpFormatNv12, 8, 4, 16);
    KoExpVimaImage in = input.record;
    KoExpVimaImage out = output.record;
    c.spoil(in, out);
    ASSERT_EQ(renderer_->ProcessingFrame(context, &in, &out), c.expected);
    if (c.expected == kSuccess) {
      EXPECT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
    } else {
      EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
      EXPECT_TRUE(output.AllUntouched());
    }
  }
}

TEST_F(KoExpFrames, NullRecordsAreRefused) {
  const KoExpContext context = NewContext();
  TestFrame frame(kKoExpFormatNv12, 2, 2, 2);
  EXPECT_EQ(renderer_->ProcessingFrame(context, nullptr, &frame.record), kInvalidArgument);
  EXPECT_EQ(renderer_->ProcessingFrame(context, &frame.record, nullptr), kInvalidArgument);
}

TEST_F(KoExpFrames, AFrameNeedsAPreparedCacheFolder) {
  KoExpContext context = nullptr;
  ASSERT_EQ(renderer_->CreateContext(NewDevice(), &context), kSuccess);
  TestFrame input(kKoExpFormatNv12, 2, 2, 2);
  TestFrame output(kKoExpFormatNv12, 2, 2, 2);
  EXPECT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kNotPrepared);
  EXPECT_EQ(renderer_->PrepareProcessing(context, "C:\\ProgramData\\Lumora\\cache"), kSuccess);
  EXPECT_EQ(faults_.CallText("PrepareProcessing.Folder"), "C:\\ProgramData\\Lumora\\cache");
  EXPECT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  EXPECT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
}

// The folder's path is read up to its terminator, which must come within 260 characters.
TEST_F(KoExpFrames, TheCacheFolderIsANonEmptyPathOfAtMost259Characters) {
  const std::string longest(259, 'd');
  const std::string tooLong(260, 'e');
  struct {
    const char* path;
    int32_t expected;
  } const cases[] = {
      {nullptr, kInvalidArgument},
      {"", kInvalidArgument},
      {tooLong.c_str(), kInvalidArgument},
      {longest.c_str(), kSuccess},
  };
  KoExpContext context = nullptr;
  ASSERT_EQ(renderer_->CreateContext(NewDevice(), &context), kSuccess);
  for (const auto& c : cases) {
    EXPECT_EQ(renderer_->PrepareProcessing(context, c.path), c.expected)
        << (c.path == nullptr ? "null" : c.path);
  }
  EXPECT_EQ(faults_.CallText("PrepareProcessing.Folder"), longest);
}

// A slow frame is held at its start: the sync says it runs, another frame is refused, and
// destroying the context stops it with its output untouched.
TEST_F(KoExpFrames, ASyncAnswersOneWhileTheFrameRunsAndASecondFrameIsRefused) {
  faults_.SetFrameDelayMs(600000);
  KoExpContext context = NewContext();
  TestFrame input(kKoExpFormatNv12, 8, 4, 8);
  TestFrame output(kKoExpFormatNv12, 8, 4, 8);
  input.FillPattern();
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  EXPECT_EQ(renderer_->SyncOperation(context), kStillRunning);
  EXPECT_EQ(renderer_->SyncOperation(context), kStillRunning);
  EXPECT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kBusy);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Submitted"), 1u);
  EXPECT_TRUE(output.AllUntouched());
  EXPECT_EQ(renderer_->DestroyContext(context), kSuccess);
  EXPECT_TRUE(output.AllUntouched());
}

TEST_F(KoExpFrames, ASyncAnswersZeroOnceTheOutputIsWrittenAndThenHasNothingToFinish) {
  const KoExpContext context = NewContext();
  TestFrame input(kKoExpFormatYuy2, 16, 8, 40);
  TestFrame output(kKoExpFormatYuy2, 16, 8, 40);
  input.FillPattern();
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    output.bytes.assign(output.bytes.size(), kUntouched);
    ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
    ASSERT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
    EXPECT_FALSE(output.AllUntouched());
    EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
  }
  EXPECT_EQ(faults_.Calls("SyncOperation.Finished"), 3u);
}

// Each context's frames run on a thread of its own that carries the stand-in's name, so
// that a benchmark can count the SDK's work apart from its caller's; the thread goes with
// its context.
TEST_F(KoExpFrames, EachContextsFramesRunOnAThreadOfTheStandinsName) {
  const int before = ProcessThreadsNamed(kWorkerThreadName);
  ASSERT_GE(before, 0);
  const KoExpContext first = NewContext();
  const KoExpContext second = NewContext();
  TestFrame input(kKoExpFormatNv12, 8, 4, 8);
  TestFrame output(kKoExpFormatNv12, 8, 4, 8);
  input.FillPattern();
  for (const KoExpContext context : {first, second}) {
    ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
    ASSERT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  }
  EXPECT_EQ(ProcessThreadsNamed(kWorkerThreadName), before + 2);
  EXPECT_EQ(renderer_->DestroyContext(first), kSuccess);
  EXPECT_EQ(renderer_->DestroyContext(second), kSuccess);
  int after = ProcessThreadsNamed(kWorkerThreadName);
  for (int i = 0; i < 1000 && after > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a joined thread may linger
    after = ProcessThreadsNamed(kWorkerThreadName);
  }
  EXPECT_EQ(after, before);
}

// Frames of both formats with padded rows, input and output of different strides.
struct PictureCase {
  int32_t format, width, height, stride;
};

constexpr PictureCase kPictureCases[] = {
    {kKoExpFormatNv12, 64, 36, 72}, {kKoExpFormatNv12, 10, 6, 10}, {kKoExpFormatYuy2, 48, 28, 104},
    {kKoExpFormatYuy2, 12, 5, 32},  {kKoExpFormatYuy2, 6, 6, 12},
};

::testing::Message Describe(const PictureCase& c) {
  return ::testing::Message() << c.format << " " << c.width << "x" << c.height << " / " << c.stride;
}

// Bytes of the output outside its picture that changed, and picture bytes that differ
// from the input's.
struct OutputChanges {
  size_t outside = 0;
  size_t picture = 0;
};

OutputChanges Compare(const TestFrame& input, const TestFrame& output) {
  OutputChanges changes;
  const auto stride = static_cast<size_t>(output.record.stride);
  for (size_t i = 0; i < output.bytes.size(); ++i) {
    const size_t y = i / stride;
    const size_t x = i % stride;
    if (y < output.Rows() && x < output.RowBytes()) {
      if (output.bytes[i] != input.bytes[y * static_cast<size_t>(input.record.stride) + x]) {
        ++changes.picture;
      }
    } else if (output.bytes[i] != kUntouched) {
      ++changes.outside;
    }
  }
  return changes;
}

// Configures every effect of a new context from `configs`, then runs one frame of each
// picture case (the camera scene where it fits when `scene`, else the pattern) and hands
// what changed to `check`.
void RunEveryPicture(IKoExpVimaInterface& renderer, KoExpContext context,
                     const TestConfigs& configs, bool scene,
                     const std::function<void(const OutputChanges&)>& check) {
  for (const uint32_t type : {kKoExpConfigSegmentation, kKoExpConfigAutoFraming,
                              kKoExpConfigFaceBeauty, kKoExpConfigLighting}) {
    const KoExpVimaConfig config = configs.Config(type);
    ASSERT_EQ(renderer.SetConfig(context, &config), kSuccess) << type;
  }
  for (const PictureCase& c : kPictureCases) {
    SCOPED_TRACE(Describe(c));
    TestFrame input(c.format, c.width, c.height, c.stride + 4);
    TestFrame output(c.format, c.width, c.height, c.stride);
    // The scene takes even sizes only; a picture of an odd height gets the pattern.
    if (!scene || !DrawScene(input, 30)) input.FillPattern();
    ASSERT_EQ(renderer.ProcessingFrame(context, &input.record, &output.record), kSuccess);
    ASSERT_EQ(SyncUntilDone(renderer, context), kSuccess);
    check(Compare(input, output));
  }
}

// Every effect configured but off: the output is the input picture byte for byte.
TEST_F(KoExpFrames, WithEveryEffectOffTheOutputIsTheInputPictureAndNothingElse) {
  TestConfigs configs;
  configs.segmentation.enable = 0;
  configs.framing.enable = 0;
  configs.entries[0].setting.value = 0;
  configs.lighting.enable = 0;
  RunEveryPicture(*renderer_, NewContext(), configs, false, [](const OutputChanges& changes) {
    EXPECT_EQ(changes.outside, 0u);
    EXPECT_EQ(changes.picture, 0u);
  });
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Effects"), 0u);
}

// Every effect on, over the camera scene: the picture changes, and nothing outside it is
// written.
TEST_F(KoExpFrames, WithEffectsOnOnlyThePictureIsWritten) {
  TestConfigs configs;
  configs.segmentation.effect = kKoExpSegmentationBlur;
  RunEveryPicture(*renderer_, NewContext(), configs, true, [](const OutputChanges& changes) {
    EXPECT_EQ(changes.outside, 0u);
    EXPECT_GT(changes.picture, 0u);
  });
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Effects"), 0x27u);
}

// A frame runs with the settings that held when it was submitted: a configuration taken
// while it waits applies from the next frame on.
TEST_F(KoExpFrames, AFrameKeepsTheSettingsOfItsSubmission) {
  const KoExpContext context = NewContext();
  TestConfigs configs;
  configs.segmentation.effect = kKoExpSegmentationBlur;
  configs.segmentation.packed = 99;
  KoExpVimaConfig config = configs.Config(kKoExpConfigSegmentation);
  ASSERT_EQ(renderer_->SetConfig(context, &config), kSuccess);
  TestFrame input(kKoExpFormatNv12, 64, 36, 64);
  TestFrame output(kKoExpFormatNv12, 64, 36, 64);
  DrawScene(input, 0);
  faults_.SetFrameDelayMs(200);
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  configs.segmentation.enable = 0;
  config = configs.Config(kKoExpConfigSegmentation);
  ASSERT_EQ(renderer_->SetConfig(context, &config), kSuccess);
  ASSERT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  EXPECT_GT(Compare(input, output).picture, 0u);

  faults_.SetFrameDelayMs(0);
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  ASSERT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  EXPECT_EQ(Compare(input, output).picture, 0u);
}

}  // namespace
}  // namespace koexp_standin::testing
