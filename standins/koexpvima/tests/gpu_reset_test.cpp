// GPU resets and a GPU gone for a while: a reset kills every device and context of every
// renderer (later calls with them get kInvalidHandle), stops the killed contexts' workers
// before the call that saw it returns, with a frame they held dropped unwritten, and new
// devices and contexts can be made at once; with NoDevice beside it nothing is listed
// until NoDevice is cleared.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "process_threads.h"
#include "renderer_fixture.h"
#include "test_configs.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

using KoExpGpuReset = RendererTest;

// What a renderer holds when the GPU is reset: a device with a prepared context, and a
// device without one.
struct Held {
  IKoExpVimaInterface* renderer;
  KoExpDevice device = nullptr;
  KoExpDevice idleDevice = nullptr;
  KoExpContext context = nullptr;
};

Held Hold(IKoExpVimaInterface* renderer) {
  Held held{renderer};
  KoExpDeviceInfo info{};
  EXPECT_EQ(renderer->EnumerateDevice(&info, 0), kSuccess);
  EXPECT_EQ(renderer->CreateDevice(&info, &held.device), kSuccess);
  EXPECT_EQ(renderer->CreateDevice(&info, &held.idleDevice), kSuccess);
  EXPECT_EQ(renderer->CreateContext(held.device, &held.context), kSuccess);
  EXPECT_EQ(renderer->PrepareProcessing(held.context, "C:\\cache"), kSuccess);
  return held;
}

TEST_F(KoExpGpuReset, EveryDeviceAndContextOfEveryRendererDiesAndNewOnesCanBeMade) {
  IKoExpVimaInterface* other = factory_.CreateRenderer();
  ASSERT_NE(other, nullptr);
  const std::vector<Held> held = {Hold(renderer_), Hold(other)};
  faults_.ResetGpu();

  TestConfigs configs;
  const KoExpVimaConfig config = configs.Config(kKoExpConfigLighting);
  TestFrame input(kKoExpFormatNv12, 4, 2, 4);
  TestFrame output(kKoExpFormatNv12, 4, 2, 4);
  input.FillPattern();
  const std::vector<std::pair<std::string, std::function<int32_t(const Held&)>>> calls = {
      {"SetConfig", [&](const Held& h) { return h.renderer->SetConfig(h.context, &config); }},
      {"PrepareProcessing",
       [](const Held& h) { return h.renderer->PrepareProcessing(h.context, "C:\\cache"); }},
      {"ProcessingFrame",
       [&](const Held& h) {
         return h.renderer->ProcessingFrame(h.context, &input.record, &output.record);
       }},
      {"SyncOperation", [](const Held& h) { return h.renderer->SyncOperation(h.context); }},
      {"CreateContext",
       [](const Held& h) {
         KoExpContext created = nullptr;
         const int32_t status = h.renderer->CreateContext(h.idleDevice, &created);
         return created == nullptr ? status : 999;
       }},
      {"DestroyContext", [](const Held& h) { return h.renderer->DestroyContext(h.context); }},
      {"DestroyDevice of the device without a context",
       [](const Held& h) { return h.renderer->DestroyDevice(h.idleDevice); }},
      {"DestroyDevice of the context's device",
       [](const Held& h) { return h.renderer->DestroyDevice(h.device); }},
  };
  for (size_t r = 0; r < held.size(); ++r) {
    for (const auto& [name, call] : calls) {
      EXPECT_EQ(call(held[r]), kInvalidHandle) << name << " of renderer " << r;
    }
  }
  EXPECT_TRUE(output.AllUntouched());

  // A reset GPU comes back at once, and the next calls kill nothing more.
  for (const Held& h : held) {
    Held fresh = Hold(h.renderer);
    ASSERT_EQ(h.renderer->ProcessingFrame(fresh.context, &input.record, &output.record), kSuccess);
    EXPECT_EQ(SyncUntilDone(*h.renderer, fresh.context), kSuccess);
    EXPECT_EQ(h.renderer->DestroyContext(fresh.context), kSuccess);
    EXPECT_EQ(h.renderer->DestroyDevice(fresh.device), kSuccess);
    EXPECT_EQ(h.renderer->DestroyDevice(fresh.idleDevice), kSuccess);
  }
  EXPECT_FALSE(output.AllUntouched());
  factory_.DestroyRenderer(other);
}

// The call that sees the reset may be any call, of any handle: once it returns, the frame
// that a killed context held is never written and the killed contexts' threads end.
TEST_F(KoExpGpuReset, AFrameAKilledContextHeldIsNeverWrittenAndItsWorkerEnds) {
  // A sanitizer's runtime starts a thread of its own beside the process's first: the count
  // to come back to is taken once a worker has come and gone.
  ASSERT_EQ(renderer_->DestroyContext(NewContext()), kSuccess);
  const int threadsBefore = ProcessThreads();
  ASSERT_GT(threadsBefore, 0);
  constexpr auto kDelay = std::chrono::milliseconds(2000);
  faults_.SetFrameDelayMs(static_cast<uint32_t>(kDelay.count()));
  const KoExpContext busy = NewContext();
  const KoExpContext idle = NewContext();
  ASSERT_NE(idle, nullptr);
  EXPECT_GE(ProcessThreads(), threadsBefore + 2);
  TestFrame input(kKoExpFormatNv12, 8, 4, 8);
  TestFrame output(kKoExpFormatNv12, 8, 4, 8);
  input.FillPattern();
  const auto submitted = std::chrono::steady_clock::now();
  ASSERT_EQ(renderer_->ProcessingFrame(busy, &input.record, &output.record), kSuccess);
  faults_.ResetGpu();
  KoExpDeviceInfo info{};
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 0), kSuccess);
  ASSERT_LT(std::chrono::steady_clock::now() - submitted, kDelay)
      << "the frame's delay ran out before the reset was seen: nothing to tell";
  EXPECT_TRUE(output.AllUntouched());
  EXPECT_LE(ProcessThreadsFallenTo(threadsBefore), threadsBefore);
  std::this_thread::sleep_until(submitted + kDelay + std::chrono::milliseconds(500));
  EXPECT_TRUE(output.AllUntouched()) << "written after the reset was seen";
  EXPECT_EQ(renderer_->SyncOperation(busy), kInvalidHandle);
}

// A GPU gone for a while is NoDevice with a reset: nothing is listed, a record taken
// before is refused, and the device is back once NoDevice is cleared. NoDevice alone
// leaves the live handles as they are.
TEST_F(KoExpGpuReset, AGpuGoneListsNothingUntilNoDeviceIsCleared) {
  KoExpDeviceInfo record{};
  ASSERT_EQ(renderer_->EnumerateDevice(&record, 0), kSuccess);
  const KoExpContext context = NewContext();
  faults_.SetNoDevice(true);
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted) << "NoDevice alone kills";
  faults_.ResetGpu();
  EXPECT_EQ(renderer_->SyncOperation(context), kInvalidHandle);
  KoExpDeviceInfo info{};
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 0), kNoSuchDevice);
  KoExpDevice device = nullptr;
  EXPECT_EQ(renderer_->CreateDevice(&record, &device), kNoSuchDevice);
  EXPECT_EQ(device, nullptr);

  faults_.SetNoDevice(false);
  ASSERT_EQ(renderer_->EnumerateDevice(&info, 0), kSuccess);
  EXPECT_STREQ(info.name, record.name);
  ASSERT_EQ(renderer_->CreateDevice(&record, &device), kSuccess);
  KoExpContext fresh = nullptr;
  EXPECT_EQ(renderer_->CreateContext(device, &fresh), kSuccess);
}

// Each increase of the count is one reset: a count that stays kills nothing more, and a
// count that falls (the faults deleted) kills nothing.
TEST_F(KoExpGpuReset, OnlyAnIncreaseOfTheCountKills) {
  faults_.ResetGpu();
  const KoExpContext context = NewContext();
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
  { const StandinFaults deleted; }
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted) << "the count fell to 0";
  faults_.ResetGpu();
  EXPECT_EQ(renderer_->SyncOperation(context), kInvalidHandle) << "the count rose to 1";
}

}  // namespace
}  // namespace koexp_standin::testing
