// In the steady state (effects set up, dumps off, nothing to report) the worker, the
// processing thread, the transform and the SDK stand-in's per-frame work allocate
// nothing: every allocation of the process is counted while frames go round.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "bringup/sdk_bringup.h"
#include "bringup/sdk_objects.h"
#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "config/effect_parameters.h"
#include "diagnostics/log_message.h"
#include "frames/frame_path.h"
#include "frames/frame_worker.h"
#include "frames/processing_thread.h"
#include "frames/setup_launcher.h"
#include "koexp_standin_faults.h"
#include "setup/setup_thread.h"
#include "transform/frame_transform.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace frames {
namespace {

class QuietService final : public WorkerService {
 public:
  std::atomic<bool> stop{false};
  bool StopRequested() const override { return stop.load(); }
  void SignalWorkerExited() override {}
  void LogServiceInformation(const wchar_t*) override {}
};

TEST(FramePathAllocations, NoneWhileFramesGoRound) {
  DiagnosticMode.store(2);
  koexp_standin::StandinFaults faults;
  channel::ResetFrameState();
  config::ResetEffectConfiguration();
  Path.results.Reset();
  ASSERT_EQ(InitKoSDKSupportThreadFunction(), 0);
  std::snprintf(engine::Sdk.CacheFolderPath, sizeof engine::Sdk.CacheFolderPath, "C:\\cache");
  ASSERT_TRUE(channel::CreateSharedMemory(channel::Channel));
  NewKoSDKEffectEnum.store(0x10101);
  KoSDKEffectEnum.store(0);
  Setup_KOSDK_Effect_ThreadFunction(nullptr);
  channel::CreateLocalEvents(channel::Channel);
  ProcessingThread processing;
  SetupLauncher setup(Setup_KOSDK_Effect_ThreadFunction);
  QuietService service;
  WorkerThread worker;
  uint32_t error = 0;
  ASSERT_TRUE(processing.Start(error));
  ASSERT_TRUE(worker.Start(service, setup, error));

  DMFTSharedData* record = channel::Channel.pDMFTSharedData.load();
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  // Sends `count` frames, or until `untilProcessed` answers came back processed; says how
  // many did.
  auto send = [&](int count, int untilProcessed) {
    int processed = 0;
    for (int n = 0; n < count && processed < untilProcessed; ++n) {
      record->dwWidth = 1920;
      record->dwHeight = 1080;
      record->dwStride = 1920;
      record->dwMediaFormat = 1;
      record->dwCmd = CMD_PROCESS;
      const uint8_t stamp = static_cast<uint8_t>(40 + n % 50);
      std::memset(record->frameData, stamp, 1920 * 1080 * 3 / 2);
      start.Set();
      if (complete.Wait(5000) != kernel::WaitResult::Signaled) continue;
      if (record->frameData[1920 * 540 + 960] != stamp) ++processed;  // the picture's centre
      // Frames at a camera's pace, so that the processing thread keeps up now and then.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return processed;
  };
  // The first results build the scaler's column plans and the stand-in's buffers.
  ASSERT_GE(send(5000, 3), 3);
  counting = true;
  const int processedWhileCounted = send(300, 300);
  counting = false;
  const uint64_t counted = allocations.load();

  service.stop = true;
  channel::Channel.hEventStartProc.Set();
  worker.Join();
  setup.StopAndWait();
  processing.Stop();
  EXPECT_EQ(TeardownKoSDKSupport(), 0);
  channel::CloseChannel(channel::Channel);
  channel::ResetFrameState();
  config::ResetEffectConfiguration();
  isKoSDKSetupDone.store(0);
  engine::Sdk.CacheFolderPath[0] = '\0';
  DiagnosticMode.store(0);

  EXPECT_GT(processedWhileCounted, 10);
  EXPECT_EQ(counted, 0u);
}

}  // namespace
}  // namespace frames
