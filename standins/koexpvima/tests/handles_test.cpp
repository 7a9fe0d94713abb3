// Handles: every operation checks its handle against the live ones, so a null, made-up,
// destroyed, other-kind or other-renderer handle gets kInvalidHandle and nothing breaks.
#include <functional>
#include <string>
#include <vector>

#include "renderer_fixture.h"
#include "test_configs.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

using KoExpHandles = RendererTest;

// Drives the renderer through its public calls with handles and pointers it must refuse, and
// compares each returned status. The tests get live handles from the fixture's renderer, and two
// of them also open a second renderer on the same factory, so that a handle can be alive and still
// foreign. Stale pairs such a handle with a label for the failure message and holds it as void*,
// which lets contexts, devices and a stack address share one list. Renderers a test opens itself
// are released by that test, since the fixture's TearDown releases only renderer_.
struct Stale {
  std::string what;
  void* handle;
};

TEST_F(KoExpHandles, EveryContextOperationRefusesAHandleThatIsNotALiveContext) {
  const KoExpDevice device = NewDevice();
  KoExpContext destroyed = nullptr;
  ASSERT_EQ(renderer_->CreateContext(device, &destroyed), kSuccess);
  // Asserted rather than expected: if this destroy failed, the list below would hold a live
  // context labelled "destroyed" and the later failures would mislead.
  ASSERT_EQ(renderer_->DestroyContext(destroyed), kSuccess);
  IKoExpVimaInterface* other = factory_.CreateRenderer();
  ASSERT_NE(other, nullptr);
  KoExpContext othersContext = nullptr;
  KoExpDeviceInfo info{};
  KoExpDevice othersDevice = nullptr;
  ASSERT_EQ(other->EnumerateDevice(&info, 0), kSuccess);
  ASSERT_EQ(other->CreateDevice(&info, &othersDevice), kSuccess);
  ASSERT_EQ(other->CreateContext(othersDevice, &othersContext), kSuccess);
  // Its address is readable memory that no Create call ever returned, so it stands for a made-up
  // handle without being a wild pointer.
  int onStack = 0;

  const std::vector<Stale> handles = {
      {"null", nullptr},     {"destroyed", destroyed},
      {"a device", device},  {"another renderer's", othersContext},
      {"made up", &onStack},
  };
  TestConfigs configs;
  // A sound config, so that the handle is the only thing wrong with the SetConfig call. It points
  // into configs, which therefore has to outlive the loop below.
  const KoExpVimaConfig config = configs.Config(kKoExpConfigLighting);
  TestFrame frame(kKoExpFormatNv12, 2, 2, 2);
  // Each entry binds sound arguments and leaves only the context open. Five operations with five
  // handles give 25 calls, and all must answer kInvalidHandle.
  const std::vector<std::pair<std::string, std::function<int32_t(KoExpContext)>>> operations = {
      {"SetConfig", [&](KoExpContext c) { return renderer_->SetConfig(c, &config); }},
      {"PrepareProcessing",
       [&](KoExpContext c) { return renderer_->PrepareProcessing(c, "C:\\x"); }},
      {"ProcessingFrame",
       [&](KoExpContext c) { return renderer_->ProcessingFrame(c, &frame.record, &frame.record); }},
      {"SyncOperation", [&](KoExpContext c) { return renderer_->SyncOperation(c); }},
      {"DestroyContext", [&](KoExpContext c) { return renderer_->DestroyContext(c); }},
  };
  for (const auto& [name, call] : operations) {
    for (const Stale& stale : handles) {
      EXPECT_EQ(call(static_cast<KoExpContext>(stale.handle)), kInvalidHandle)
          << name << " with " << stale.what << " handle";
    }
  }
  // The one frame was both input and output of the ProcessingFrame calls, so a refused call that
  // still wrote a byte shows here.
  EXPECT_TRUE(frame.AllUntouched());
  // The other renderer's context went through all five operations on the wrong renderer. The
  // answer kNothingSubmitted, not kInvalidHandle, shows that it is still alive and that no frame
  // was started on it.
  EXPECT_EQ(other->SyncOperation(othersContext), kNothingSubmitted);
  factory_.DestroyRenderer(other);
}

TEST_F(KoExpHandles, DeviceOperationsRefuseAHandleThatIsNotALiveDevice) {
  KoExpDevice destroyed = NewDevice();
  ASSERT_EQ(renderer_->DestroyDevice(destroyed), kSuccess);
  KoExpContext context = nullptr;
  // The context sits on a second, live device, so it is a valid handle of the wrong kind and not
  // one whose device has gone.
  ASSERT_EQ(renderer_->CreateContext(NewDevice(), &context), kSuccess);
  IKoExpVimaInterface* other = factory_.CreateRenderer();
  ASSERT_NE(other, nullptr);
  KoExpDeviceInfo info{};
  KoExpDevice othersDevice = nullptr;
  ASSERT_EQ(other->EnumerateDevice(&info, 0), kSuccess);
  ASSERT_EQ(other->CreateDevice(&info, &othersDevice), kSuccess);
  int onStack = 0;

  const std::vector<Stale> handles = {
      {"null", nullptr},      {"destroyed", destroyed},
      {"a context", context}, {"another renderer's", othersDevice},
      {"made up", &onStack},
  };
  for (const Stale& stale : handles) {
    SCOPED_TRACE(stale.what);
    const auto device = static_cast<KoExpDevice>(stale.handle);
    // Starts as null in each round, so the check after the call catches a refused CreateContext
    // that still hands out a context.
    KoExpContext created = nullptr;
    EXPECT_EQ(renderer_->CreateContext(device, &created), kInvalidHandle);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(renderer_->DestroyDevice(device), kInvalidHandle);
  }
  // Success here shows that the refused DestroyDevice on renderer_ did not release a device
  // belonging to the other renderer.
  EXPECT_EQ(other->DestroyDevice(othersDevice), kSuccess);
  factory_.DestroyRenderer(other);
}

// Two contexts hold the device, and it stays in use until both are gone. Destroying the first must
// not free it, which a plain used or unused flag cleared by any destroy would get wrong.
TEST_F(KoExpHandles, ADeviceWithALiveContextIsNotReleased) {
  const KoExpDevice device = NewDevice();
  KoExpContext first = nullptr;
  KoExpContext second = nullptr;
  ASSERT_EQ(renderer_->CreateContext(device, &first), kSuccess);
  ASSERT_EQ(renderer_->CreateContext(device, &second), kSuccess);
  EXPECT_NE(first, second);
  EXPECT_EQ(renderer_->DestroyDevice(device), kDeviceInUse);
  EXPECT_EQ(renderer_->DestroyContext(first), kSuccess);
  EXPECT_EQ(renderer_->DestroyDevice(device), kDeviceInUse);
  EXPECT_EQ(renderer_->DestroyContext(second), kSuccess);
  EXPECT_EQ(renderer_->DestroyDevice(device), kSuccess);
  // A second destroy of the same handle is refused as invalid, not as in use, since the device
  // left the live ones with the successful call before.
  EXPECT_EQ(renderer_->DestroyDevice(device), kInvalidHandle);
}

TEST_F(KoExpHandles, NullOutputPointersAreRefused) {
  KoExpDeviceInfo info{};
  // Fills info with a real device record, so that the null output pointer is the only reason for
  // CreateDevice to refuse below.
  ASSERT_EQ(renderer_->EnumerateDevice(&info, 0), kSuccess);
  EXPECT_EQ(renderer_->EnumerateDevice(nullptr, 0), kInvalidArgument);
  EXPECT_EQ(renderer_->CreateDevice(&info, nullptr), kInvalidArgument);
  KoExpDevice device = nullptr;
  EXPECT_EQ(renderer_->CreateDevice(nullptr, &device), kInvalidArgument);
  EXPECT_EQ(renderer_->CreateContext(NewDevice(), nullptr), kInvalidArgument);
}

TEST_F(KoExpHandles, TheReservedSlotsAnswerNotSupported) {
  EXPECT_EQ(renderer_->ReservedSlot2(), kNotSupported);
  EXPECT_EQ(renderer_->ReservedSlot3(), kNotSupported);
  EXPECT_EQ(renderer_->ReservedSlot5(), kNotSupported);
}

// A renderer released with a device, contexts and a frame held at its start stops the
// frame without writing it; pointers that are no renderer are ignored.
TEST_F(KoExpHandles, ReleasingARendererReleasesWhatItStillHolds) {
  // 600000 ms is ten minutes, far longer than the test should run, so the frame submitted below is
  // still waiting when its renderer is destroyed.
  faults_.SetFrameDelayMs(600000);
  IKoExpVimaInterface* renderer = factory_.CreateRenderer();
  ASSERT_NE(renderer, nullptr);
  KoExpDeviceInfo info{};
  KoExpDevice device = nullptr;
  KoExpContext idle = nullptr;
  KoExpContext busy = nullptr;
  ASSERT_EQ(renderer->EnumerateDevice(&info, 0), kSuccess);
  ASSERT_EQ(renderer->CreateDevice(&info, &device), kSuccess);
  ASSERT_EQ(renderer->CreateContext(device, &idle), kSuccess);
  ASSERT_EQ(renderer->CreateContext(device, &busy), kSuccess);
  ASSERT_EQ(renderer->PrepareProcessing(busy, "C:\\cache"), kSuccess);
  TestFrame input(kKoExpFormatNv12, 4, 4, 4);
  TestFrame output(kKoExpFormatNv12, 4, 4, 4);
  // Success means only that the frame was accepted. No SyncOperation follows, so the context is
  // still busy at the release.
  ASSERT_EQ(renderer->ProcessingFrame(busy, &input.record, &output.record), kSuccess);
  // The frame must be stopped by the time this returns: output is read straight afterwards, and
  // both buffers end with the test while the delay still has minutes to go.
  factory_.DestroyRenderer(renderer);
  EXPECT_TRUE(output.AllUntouched());

  int notARenderer = 0;
  factory_.DestroyRenderer(nullptr);
  factory_.DestroyRenderer(reinterpret_cast<IKoExpVimaInterface*>(&notARenderer));
  // The pointer was released above, so it must be recognised as dead without being used as an
  // object.
  factory_.DestroyRenderer(renderer);
  // One real release and three ignored ones make 4: a call is counted even when its pointer is
  // refused. The fixture's own renderer is not in the count, as TearDown runs later.
  EXPECT_EQ(faults_.Calls("DestroyRenderer"), 4u);
}

}  // namespace
}  // namespace koexp_standin::testing
