// Every fault: an injected status is answered and nothing else is done; the call log
// counts each operation and records what the last calls were given.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "renderer_fixture.h"
#include "test_configs.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

using KoExpFaults = RendererTest;

// What an operation's fault is tried on: a device and a prepared context, and a frame.
struct Scene {
  KoExpDevice device = nullptr;
  KoExpContext context = nullptr;
  // NV12 takes even sizes and a stride no smaller than the width, so 4x2 with a stride of 4 is
  // accepted once no fault is set. A refusal then comes from the injected status and not from the
  // record.
  TestFrame input{kKoExpFormatNv12, 4, 2, 4};
  TestFrame output{kKoExpFormatNv12, 4, 2, 4};
  TestConfigs configs;
};

// The test runs `call` twice with the status set, clears it, then runs `untouched` once on the
// same scene. A `call` therefore has to survive being repeated, and whatever it stores in the
// scene is what `untouched` sees.
struct FaultCase {
  // Used as the key of both SetStatus and Calls, so it must be the exact name the call log uses.
  const char* operation;
  // Must differ from 999, which a `call` answers in place of the status when it finds that its
  // output was written.
  int32_t status;
  // Calls the operation on the scene and answers its status.
  std::function<int32_t(IKoExpVimaInterface&, Scene&)> call;
  // Once the fault is gone: true when the call left everything as it was.
  std::function<bool(IKoExpVimaInterface&, Scene&, const StandinFaults&)> untouched;
};

// A frame refused by an injected status is not submitted and never written.
FaultCase RefusedFrame(int32_t status) {
  return {"ProcessingFrame", status,
          [](IKoExpVimaInterface& r, Scene& s) {
            return r.ProcessingFrame(s.context, &s.input.record, &s.output.record);
          },
          [](IKoExpVimaInterface& r, Scene& s, const StandinFaults&) {
            // A frame accepted by mistake would make this sync answer something other than
            // kNothingSubmitted. The bytes are compared as well, to catch a write made without a
            // submission.
            return r.SyncOperation(s.context) == kNothingSubmitted && s.output.AllUntouched();
          }};
}

const FaultCase kFaultCases[] = {
    {"EnumerateDevice", -11,
     [](IKoExpVimaInterface& r, Scene&) {
       KoExpDeviceInfo info{};
       // A marker: if the refused call fills the record, the 77 is lost and 999 comes back, which
       // fails the comparison with -11.
       info.type = 77;
       const int32_t status = r.EnumerateDevice(&info, 0);
       return info.type == 77 ? status : 999;
     },
     [](IKoExpVimaInterface&, Scene&, const StandinFaults&) { return true; }},
    {"CreateDevice", -12,
     [](IKoExpVimaInterface& r, Scene&) {
       KoExpDeviceInfo info{};
       // Only CreateDevice has a status set here, so this call still fills the record.
       // CreateDevice is then refused for the fault and not for an empty record.
       r.EnumerateDevice(&info, 0);
       KoExpDevice device = nullptr;
       const int32_t status = r.CreateDevice(&info, &device);
       return device == nullptr ? status : 999;
     },
     [](IKoExpVimaInterface&, Scene&, const StandinFaults&) { return true; }},
    {"CreateContext", -13,
     [](IKoExpVimaInterface& r, Scene& s) {
       KoExpContext context = nullptr;
       const int32_t status = r.CreateContext(s.device, &context);
       return context == nullptr ? status : 999;
     },
     // The device would be in use had a context been made.
     [](IKoExpVimaInterface& r, Scene& s, const StandinFaults&) {
       // The context goes first because a device with a context counts as in use. The handles left
       // in the scene are dead afterwards, which the test's closing sync tolerates by ignoring its
       // result.
       return r.DestroyContext(s.context) == kSuccess && r.DestroyDevice(s.device) == kSuccess;
     }},
    {"SetConfig", -14,
     [](IKoExpVimaInterface& r, Scene& s) {
       const KoExpVimaConfig config = s.configs.Config(kKoExpConfigLighting);
       return r.SetConfig(s.context, &config);
     },
     // The lighting would show among the effects of the next frame.
     [](IKoExpVimaInterface& r, Scene& s, const StandinFaults& faults) {
       // The frame must run to its end before the effects are read. With lighting taken, the log
       // would show 0x20, as it does in the call log test below, instead of 0.
       return r.ProcessingFrame(s.context, &s.input.record, &s.output.record) == kSuccess &&
              SyncUntilDone(r, s.context) == kSuccess &&
              faults.Calls("ProcessingFrame.Effects") == 0;
     }},
    {"PrepareProcessing", -15,
     [](IKoExpVimaInterface& r, Scene& s) {
       // The scene's own context was already prepared by the test, so a refused prepare would not
       // show on it. A new one is made on each of the two calls, and the later one stays in the
       // scene for the check.
       KoExpContext fresh = nullptr;
       r.CreateContext(s.device, &fresh);
       s.context = fresh;
       return r.PrepareProcessing(fresh, "C:\\cache");
     },
     [](IKoExpVimaInterface& r, Scene& s, const StandinFaults&) {
       return r.ProcessingFrame(s.context, &s.input.record, &s.output.record) == kNotPrepared;
     }},
    RefusedFrame(-1),
    RefusedFrame(-4),
    RefusedFrame(-16),
    {"DestroyContext", -17,
     [](IKoExpVimaInterface& r, Scene& s) { return r.DestroyContext(s.context); },
     [](IKoExpVimaInterface& r, Scene& s, const StandinFaults&) {
       // The sync shows that the handle still names a live, idle context. The destroy can then
       // succeed only because the two refused ones did not carry it out.
       return r.SyncOperation(s.context) == kNothingSubmitted &&
              r.DestroyContext(s.context) == kSuccess;
     }},
    {"DestroyDevice", -18,
     [](IKoExpVimaInterface& r, Scene& s) {
       // This call has no fault and really removes the context, so that the device is no longer in
       // use. On the second round the handle is already dead and the status is ignored, leaving
       // the device's answer to be tested.
       r.DestroyContext(s.context);
       return r.DestroyDevice(s.device);
     },
     [](IKoExpVimaInterface& r, Scene& s, const StandinFaults&) {
       return r.DestroyDevice(s.device) == kSuccess;
     }},
    {"ReservedSlot2", -19, [](IKoExpVimaInterface& r, Scene&) { return r.ReservedSlot2(); },
     [](IKoExpVimaInterface&, Scene&, const StandinFaults&) { return true; }},
};

TEST_F(KoExpFaults, AnInjectedStatusIsAnsweredAndNothingElseIsDone) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(::testing::Message() << c.operation << " " << c.status);
    Scene scene;
    scene.device = NewDevice();
    ASSERT_EQ(renderer_->CreateContext(scene.device, &scene.context), kSuccess);
    ASSERT_EQ(renderer_->PrepareProcessing(scene.context, "C:\\cache"), kSuccess);
    // Read after the setup, which itself calls CreateContext and PrepareProcessing, and after the
    // earlier cases, whose calls stay in the log. Only the two faulted calls may come on top.
    const uint32_t calls = faults_.Calls(c.operation);
    faults_.SetStatus(c.operation, c.status);
    EXPECT_EQ(c.call(*renderer_, scene), c.status);
    EXPECT_EQ(c.call(*renderer_, scene), c.status) << "read again on the next call";
    EXPECT_EQ(faults_.Calls(c.operation), calls + 2);
    // Cleared before the check, because several checks call the very operation that was at fault.
    faults_.SetStatus(c.operation, 0);
    EXPECT_TRUE(c.untouched(*renderer_, scene, faults_));
    // The frames live in the scene, which ends with this round, so a frame that was accepted after
    // all must finish before its buffers go. The result is ignored: often there is no frame, or no
    // context any more.
    SyncUntilDone(*renderer_, scene.context);
  }
}

TEST_F(KoExpFaults, AFailingSyncDropsTheRunningFrameUnwritten) {
  // Ten minutes, so the frame cannot finish by itself before the failing sync is made.
  faults_.SetFrameDelayMs(600000);
  const KoExpContext context = NewContext();
  TestFrame input(kKoExpFormatNv12, 8, 4, 8);
  TestFrame output(kKoExpFormatNv12, 8, 4, 8);
  input.FillPattern();
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  faults_.SetStatus("SyncOperation", -20);
  EXPECT_EQ(renderer_->SyncOperation(context), -20);
  faults_.SetStatus("SyncOperation", 0);
  // Without the drop this would answer kStillRunning, since the frame's delay is far from over.
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
  EXPECT_TRUE(output.AllUntouched());
  faults_.SetFrameDelayMs(0);
  // The same context takes a new frame without being prepared again: the failed sync cost it the
  // frame and nothing else.
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  EXPECT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  EXPECT_FALSE(output.AllUntouched());
}

// With the sync held at "still running" the frame is written all the same; the first sync
// after the fault ends reports it.
TEST_F(KoExpFaults, ASyncThatNeverFinishesAnswersOneUntilTheFaultEnds) {
  const KoExpContext context = NewContext();
  // YUY2 has two bytes to a pixel, so a width of 4 needs rows of 8 bytes.
  TestFrame input(kKoExpFormatYuy2, 4, 2, 8);
  TestFrame output(kKoExpFormatYuy2, 4, 2, 8);
  faults_.SetStatus("SyncOperation", kStillRunning);
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  // Twenty polls 5 ms apart give the undelayed frame about 100 ms to finish behind the held
  // answer.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(renderer_->SyncOperation(context), kStillRunning);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  faults_.SetStatus("SyncOperation", 0);
  EXPECT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
}

TEST_F(KoExpFaults, ACreateRendererFaultAnswersNull) {
  faults_.SetStatus("CreateRenderer", 1);
  EXPECT_EQ(factory_.CreateRenderer(), nullptr);
  faults_.SetStatus("CreateRenderer", 0);
  IKoExpVimaInterface* renderer = factory_.CreateRenderer();
  EXPECT_NE(renderer, nullptr);
  factory_.DestroyRenderer(renderer);
  // The fixture's renderer, the refused call and the one that succeeded: a refused creation is
  // counted too.
  EXPECT_EQ(faults_.Calls("CreateRenderer"), 3u);
}

// A quiet renderer keeps the faults it read and its calls until it is released; one made
// before the fault was set, and one made after it ended, are not quiet.
TEST_F(KoExpFaults, AQuietRendererKeepsItsFaultsAndItsCallsUntilItIsReleased) {
  faults_.SetQuietRenderers(true);
  IKoExpVimaInterface* quiet = factory_.CreateRenderer();
  ASSERT_NE(quiet, nullptr);
  // Read once the quiet renderer exists, so the one more expected at the end is the loud renderer,
  // and releasing the quiet one adds nothing to this count.
  const uint32_t createdBefore = faults_.Calls("CreateRenderer");
  KoExpDeviceInfo info{};
  KoExpDevice device = nullptr;
  KoExpContext context = nullptr;
  ASSERT_EQ(quiet->EnumerateDevice(&info, 0), kSuccess);
  ASSERT_EQ(quiet->CreateDevice(&info, &device), kSuccess);
  ASSERT_EQ(quiet->CreateContext(device, &context), kSuccess);
  ASSERT_EQ(quiet->PrepareProcessing(context, "C:\\cache\\quiet"), kSuccess);
  TestFrame input(kKoExpFormatNv12, 8, 4, 8);
  TestFrame output(kKoExpFormatNv12, 8, 4, 8);
  input.FillPattern();
  ASSERT_EQ(quiet->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  ASSERT_EQ(SyncUntilDone(*quiet, context), kSuccess);

  // Faults set now reach the renderers that are not quiet only.
  faults_.SetStatus("SyncOperation", -7);
  faults_.SetStatus("ProcessingFrame", -1);
  ASSERT_EQ(quiet->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  EXPECT_EQ(SyncUntilDone(*quiet, context), kSuccess);
  // The fixture's renderer is older than the quiet setting, so it sees the new fault. The injected
  // status is answered even for a null context.
  EXPECT_EQ(renderer_->SyncOperation(nullptr), -7);
  EXPECT_EQ(faults_.Calls("ProcessingFrame"), 0u);
  EXPECT_EQ(faults_.CallText("PrepareProcessing.Folder"), "");
  EXPECT_EQ(faults_.Calls("SyncOperation"), 1u) << "only the other renderer's call";

  faults_.SetStatus("SyncOperation", 0);
  faults_.SetStatus("ProcessingFrame", 0);
  faults_.SetQuietRenderers(false);
  IKoExpVimaInterface* loud = factory_.CreateRenderer();
  ASSERT_NE(loud, nullptr);
  EXPECT_EQ(loud->EnumerateDevice(&info, 0), kSuccess);
  // The quiet renderer has enumerated too, but its call is still held back, so this one is the
  // loud renderer's.
  EXPECT_EQ(faults_.Calls("EnumerateDevice"), 1u);
  factory_.DestroyRenderer(loud);

  EXPECT_EQ(quiet->DestroyContext(context), kSuccess);
  factory_.DestroyRenderer(quiet);
  EXPECT_EQ(faults_.Calls("CreateRenderer"), createdBefore + 1);
  // One call of the loud renderer and one of the quiet, whose calls join the log when it is
  // released.
  EXPECT_EQ(faults_.Calls("EnumerateDevice"), 2u);
  EXPECT_EQ(faults_.Calls("EnumerateDevice.Index"), 0u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame"), 2u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Submitted"), 2u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Width"), 8u);
  EXPECT_EQ(faults_.Calls("SyncOperation.Finished"), 2u);
  // One sync of the fixture's renderer and at least two of the quiet one, once for each frame.
  // Polling may take more, hence no exact count.
  EXPECT_GE(faults_.Calls("SyncOperation"), 3u);
  EXPECT_EQ(faults_.Calls("DestroyContext"), 1u);
  EXPECT_EQ(faults_.CallText("PrepareProcessing.Folder"), "C:\\cache\\quiet");
}

TEST_F(KoExpFaults, TheCallLogCountsEachOperationAndRecordsTheLastFrame) {
  TestConfigs configs;
  // Taken as a configuration but switched off, so it counts as a SetConfig call and adds nothing
  // to the effects of the frame.
  configs.segmentation.enable = 0;
  const KoExpVimaConfig segmentation = configs.Config(kKoExpConfigSegmentation);
  const KoExpVimaConfig lighting = configs.Config(kKoExpConfigLighting);
  const KoExpContext context = NewContext();
  ASSERT_EQ(renderer_->SetConfig(context, &segmentation), kSuccess);
  ASSERT_EQ(renderer_->SetConfig(context, &lighting), kSuccess);
  KoExpDeviceInfo info{};
  // A refused index is still logged: the count rises to 2, after the one made for NewContext, and
  // the recorded index is 3.
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 3), kNoSuchDevice);
  TestFrame input(kKoExpFormatYuy2, 6, 3, 12);
  // A width of 6 needs 12 bytes to a row. The output's 16 leave padding, and the odd height is
  // allowed for YUY2.
  TestFrame output(kKoExpFormatYuy2, 6, 3, 16);
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  ASSERT_EQ(SyncUntilDone(*renderer_, context), kSuccess);

  EXPECT_EQ(faults_.Calls("CreateRenderer"), 1u);
  EXPECT_EQ(faults_.Calls("EnumerateDevice"), 2u);
  EXPECT_EQ(faults_.Calls("EnumerateDevice.Index"), 3u);
  EXPECT_EQ(faults_.Calls("CreateDevice"), 1u);
  EXPECT_EQ(faults_.Calls("CreateContext"), 1u);
  EXPECT_EQ(faults_.Calls("PrepareProcessing"), 1u);
  EXPECT_EQ(faults_.Calls("SetConfig"), 2u);
  EXPECT_EQ(faults_.Calls("SetConfig.Type"), kKoExpConfigLighting);
  EXPECT_EQ(faults_.Calls("SetConfig.Refused"), 0u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame"), 1u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Submitted"), 1u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Format"), static_cast<uint32_t>(kKoExpFormatYuy2));
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Width"), 6u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Height"), 3u);
  // Lighting alone.
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Effects"), 0x20u);
  EXPECT_GE(faults_.Calls("SyncOperation"), 1u);
  EXPECT_EQ(faults_.Calls("SyncOperation.Finished"), 1u);
  EXPECT_EQ(faults_.Calls("DestroyContext"), 0u);
}

}  // namespace
}  // namespace koexp_standin::testing
