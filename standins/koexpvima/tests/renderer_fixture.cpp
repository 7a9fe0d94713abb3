// The renderer fixture.
#include "renderer_fixture.h"

#include <chrono>
#include <thread>

namespace koexp_standin::testing {

// Opens one renderer per test and releases it afterwards, with helpers that walk the usual path
// from a listed device to a context ready for frames. The helpers destroy nothing themselves and
// leave their handles to the renderer's release.
void RendererTest::SetUp() {
  renderer_ = factory_.CreateRenderer();
  ASSERT_NE(renderer_, nullptr);
}

void RendererTest::TearDown() { factory_.DestroyRenderer(renderer_); }

KoExpDevice RendererTest::NewDevice() {
  KoExpDeviceInfo info{};
  // Expected, not asserted: GoogleTest's ASSERT macros return without a value and so do not fit a
  // function that returns a handle.
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 0), kSuccess);
  KoExpDevice device = nullptr;
  EXPECT_EQ(renderer_->CreateDevice(&info, &device), kSuccess);
  return device;
}

KoExpContext RendererTest::NewContext() {
  KoExpContext context = nullptr;
  EXPECT_EQ(renderer_->CreateContext(NewDevice(), &context), kSuccess);
  EXPECT_EQ(renderer_->PrepareProcessing(context, "C:\\cache\\koexp"), kSuccess);
  return context;
}

int32_t SyncUntilDone(IKoExpVimaInterface& renderer, KoExpContext context) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int32_t status = renderer.SyncOperation(context);
  while (status == kStillRunning && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    status = renderer.SyncOperation(context);
  }
  // After a timeout this is still kStillRunning, so a caller that compares the status sees the
  // hang.
  return status;
}

}  // namespace koexp_standin::testing
