// In the steady state (effects set up, dumps off, nothing to report) the worker, the
// processing thread, the transform and the SDK stand-in's per-frame work allocate
// nothing: every allocation of the process is counted while frames go round, of one
// geometry and of a stream whose geometry keeps changing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "frames/live_state_access.h"
#include "frames/live_state_publisher.h"
#include "frames/testing/running_frame_path.h"
#include "koexp_standin_faults.h"
#include "os/testing/counted_allocations.h"

namespace frames {
namespace {

// Sends up to `count` frames of `geometry` (packed NV12), or until `untilProcessed` answers
// came back processed; says how many did.
int SendFrames(testing::RunningFramePath& service, const channel::FrameGeometry& geometry,
               int count, int untilProcessed) {
  DMFTSharedData* record = service.record;
  const size_t width = geometry.width;
  const size_t centre = width * (geometry.height / 2) + width / 2;  // the picture's centre
  int processed = 0;
  for (int n = 0; n < count && processed < untilProcessed; ++n) {
    service.Header(geometry, CMD_PROCESS);
    const uint8_t stamp = static_cast<uint8_t>(40 + n % 50);
    std::memset(record->frameData, stamp, width * geometry.height * 3 / 2);
    if (!service.Send()) continue;
    if (record->frameData[centre] != stamp) ++processed;
    // Frames at a camera's pace, so that the processing thread keeps up now and then.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return processed;
}

constexpr channel::FrameGeometry k1080p{1920, 1080, 1920, 1};

// The record as a reader of `region` finds it now.
LumoraLiveState Published(const kernel::SharedRegion& region) {
  LumoraLiveState record{};
  live_state::Read(static_cast<const uint32_t*>(region.data()), record);
  return record;
}

// The live state is published beside the frames, as the service does: neither the
// counting on the frame path nor the publisher's turns allocate.
TEST(FramePathAllocations, NoneWhileFramesGoRound) {
  koexp_standin::StandinFaults faults;
  testing::RunningFramePath service(0x10101);
  ASSERT_TRUE(service.Running());
  LiveStatePublisher publisher("Global\\LumoraAllocationTest.LiveState");
  ASSERT_EQ(publisher.Start(service.State(), LUMORA_SERVICE_RUNNING), 0u);
  const kernel::SharedRegion region = kernel::SharedRegion::Open(
      publisher.Name(), LUMORA_LIVE_STATE_BYTES, kernel::RegionAccess::ReadOnly);
  ASSERT_TRUE(region);
  // The first results build the scaler's column plans and the stand-in's buffers.
  ASSERT_GE(SendFrames(service, k1080p, 5000, 3), 3);
  const uint64_t requestsBefore = service.State().Counters.worker.requests.load();
  kernel::testing::StartCountingAllocations();
  const int processedWhileCounted = SendFrames(service, k1080p, 300, 300);
  // Two more of the publisher's turns (every 200 ms) fall inside the count.
  const uint32_t seen = Published(region).sequence;
  while (Published(region).sequence < seen + 4) std::this_thread::yield();
  const uint64_t allocations = kernel::testing::StopCountingAllocations();

  EXPECT_GT(processedWhileCounted, 10);
  EXPECT_GT(service.State().Counters.worker.requests.load(), requestsBefore);
  EXPECT_EQ(allocations, 0u);
}

// Twelve 16:9 geometries from 1568x882 to 1920x1080, twice round: every one is scaled to
// 1280x720 and back, 24 pairs of widths, far more than the transform keeps column plans
// for, so plans are evicted and rebuilt while counted. All go to the SDK at one size, so
// the stand-in's buffers stay as the first frames made them.
TEST(FramePathAllocations, NoneWhileTheGeometryKeepsChanging) {
  koexp_standin::StandinFaults faults;
  testing::RunningFramePath service(0x10101);
  ASSERT_TRUE(service.Running());
  ASSERT_GE(SendFrames(service, k1080p, 5000, 3), 3);
  kernel::testing::StartCountingAllocations();
  int geometriesProcessed = 0;
  for (int round = 0; round < 2; ++round) {
    for (uint32_t k = 98; k <= 120; k += 2) {
      if (SendFrames(service, {16 * k, 9 * k, 16 * k, 1}, 1000, 1) == 1) ++geometriesProcessed;
    }
  }
  const uint64_t allocations = kernel::testing::StopCountingAllocations();

  EXPECT_EQ(geometriesProcessed, 24);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace frames
