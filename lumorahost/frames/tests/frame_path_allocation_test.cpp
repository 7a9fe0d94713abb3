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

#include "frames/testing/running_frame_path.h"
#include "koexp_standin_faults.h"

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

TEST(FramePathAllocations, NoneWhileFramesGoRound) {
  koexp_standin::StandinFaults faults;
  testing::RunningFramePath service(0x10101);
  ASSERT_TRUE(service.Running());
  DMFTSharedData* record = service.record;
  // Sends `count` frames, or until `untilProcessed` answers came back processed; says how
  // many did.
  auto send = [&](int count, int untilProcessed) {
    int processed = 0;
    for (int n = 0; n < count && processed < untilProcessed; ++n) {
      service.Header({1920, 1080, 1920, 1}, CMD_PROCESS);
      const uint8_t stamp = static_cast<uint8_t>(40 + n % 50);
      std::memset(record->frameData, stamp, 1920 * 1080 * 3 / 2);
      if (!service.Send()) continue;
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

  EXPECT_GT(processedWhileCounted, 10);
  EXPECT_EQ(counted, 0u);
}

}  // namespace
}  // namespace frames
