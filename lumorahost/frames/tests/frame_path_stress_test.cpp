// The whole frame path under load: an in-process DMFT sends stamped frames through the
// worker, the processing thread, the transform and the SDK stand-in, while the selection
// changes, CMD_SETUP arrives, the SDK slows down and refuses frames, and the geometry
// changes mid-stream. Every request must get exactly one completion, and its answer must
// be its own input or one whole processed frame of its own geometry. And frames that the
// SDK keeps past the sync's bound, with the stream going on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>

#include "channel/frame_size.h"
#include "frames/testing/running_frame_path.h"
#include "koexp_standin_faults.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMORA_STRESS_SMALL 1
#endif
#endif

namespace frames {
namespace {

struct Stream {
  channel::FrameGeometry geometry;
  uint8_t firstStamp;  // the stamps of this geometry: firstStamp .. firstStamp + 29, all below 128
};

uint32_t SizeOf(const channel::FrameGeometry& g) {
  return g.mediaFormat == 2 ? g.width * g.height * 2 : g.height * g.stride * 3 / 2;
}

// Whether `answer` is a frame of `stream`: its luma holds only one stamp of that stream,
// its chroma only 128 (the stand-in's effects keep a uniform grey frame as it is). Sets
// `stamp`.
// The test's own scans of whole frames are left out of AddressSanitizer's checks, which
// would make them the slowest part of the run; the service's code stays checked.
__attribute__((no_sanitize("address"))) bool WholeFrameOf(const uint8_t* answer,
                                                          const Stream& stream, uint8_t& stamp) {
  const channel::FrameGeometry& g = stream.geometry;
  const uint32_t size = SizeOf(g);
  const bool packed = g.mediaFormat == 2;
  const uint32_t lumaEnd = packed ? size : g.height * g.stride;
  const uint8_t first = answer[0];
  if (first < stream.firstStamp || first >= stream.firstStamp + 30) return false;
  for (uint32_t i = 0; i < size; ++i) {
    const bool luma = packed ? i % 2 == 0 : i < lumaEnd;
    if (answer[i] != (luma ? first : 128)) return false;
  }
  stamp = first;
  return true;
}

// A request's frame: every luma byte the stamp, every chroma byte 128.
__attribute__((no_sanitize("address"))) void FillFrame(uint8_t* frame,
                                                       const channel::FrameGeometry& g,
                                                       uint8_t stamp) {
  const uint32_t size = SizeOf(g);
  if (g.mediaFormat == 2) {
    for (uint32_t i = 0; i < size; ++i) frame[i] = i % 2 == 0 ? stamp : 128;
  } else {
    std::memset(frame, stamp, g.height * g.stride);
    std::memset(frame + g.height * g.stride, 128, size - g.height * g.stride);
  }
}

TEST(FramePathStress, EveryRequestGetsOneWholeAnswer) {
#ifdef LUMORA_STRESS_SMALL
  const Stream streams[] = {
      {{320, 240, 320, 1}, 20}, {{160, 120, 160, 1}, 50}, {{64, 48, 128, 2}, 80}};
  constexpr int kRequests = 3000;
#else
  const Stream streams[] = {
      {{1920, 1080, 1920, 1}, 20}, {{1280, 720, 1280, 1}, 50}, {{640, 480, 1280, 2}, 80}};
  constexpr int kRequests = 10000;
#endif
  koexp_standin::StandinFaults faults;
  testing::RunningFramePath service(0x1);
  ASSERT_TRUE(service.Running());
  DMFTSharedData* record = service.record;
  std::mt19937 random(12345);
  const uint32_t selections[] = {0x1, 0x101, 0x10001, 0x0, 0x21, 0x50001};
  int missing = 0, extra = 0, wrong = 0, processed = 0, own = 0;
  std::string firstWrong;
  for (int n = 0; n < kRequests; ++n) {
    const Stream& stream = streams[(n / 700) % 3];
    if (n % 250 == 0) service.State().NewKoSDKEffectEnum.store(selections[random() % 6]);
    if (n % 900 == 450) faults.SetFrameDelayMs(30);
    if (n % 900 == 500) faults.SetFrameDelayMs(0);
    if (n % 1100 == 600) faults.SetStatus("ProcessingFrame", -1);
    if (n % 1100 == 650) faults.SetStatus("ProcessingFrame", 0);
    const channel::FrameGeometry& g = stream.geometry;
    const bool setupCommand = n % 600 == 300;
    service.Header(g, setupCommand ? CMD_SETUP : CMD_PROCESS);
    const uint8_t stamp = static_cast<uint8_t>(stream.firstStamp + n % 30);
    FillFrame(record->frameData, g, stamp);
    if (!service.Send()) {
      ++missing;
      continue;
    }
    if (service.complete.Wait(0) == kernel::WaitResult::Signaled) ++extra;
    if (setupCommand) continue;
    uint8_t answered = 0;
    if (!WholeFrameOf(record->frameData, stream, answered)) {
      if (firstWrong.empty()) firstWrong = "request " + std::to_string(n);
      ++wrong;
    } else if (answered == stamp && record->frameData[0] == stamp) {
      ++own;
    } else {
      ++processed;
    }
  }

  EXPECT_EQ(missing, 0);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
  EXPECT_GT(processed, kRequests / 10) << own << " answered with their own input";
}

// A frame the SDK keeps past the sync's bound keeps its input. With the bound at 0 ms the
// transform gives up on every frame at its first sync; the stand-in's thread reads the
// kept frame's input 5 ms later, while the stream goes on and the frames after it pass by.
// Under ThreadSanitizer a worker that copied the next frame over the kept one is reported.
// The selection (0x80) hands every frame over but sets up no effect, so the stand-in only
// copies the picture: after a long effect ThreadSanitizer can no longer trace the SDK's
// read, and drops its report.
TEST(FramePathStress, AFrameTheSdkKeepsKeepsItsInput) {
  koexp_standin::StandinFaults faults;
  faults.SetFrameDelayMs(5);
  engine::TransformSettings transform;
  transform.syncLimitMs = 0;
  testing::RunningFramePath service(0x80, transform);
  ASSERT_TRUE(service.Running());
  const Stream streams[] = {{{640, 480, 640, 1}, 20}, {{640, 480, 1280, 2}, 80}};
  constexpr int kRequests = 150;
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.geometry.mediaFormat);
    const uint32_t submittedBefore = faults.Calls("ProcessingFrame.Submitted");
    int missing = 0, wrong = 0;
    for (int n = 0; n < kRequests; ++n) {
      service.Header(stream.geometry, CMD_PROCESS);
      FillFrame(service.record->frameData, stream.geometry,
                static_cast<uint8_t>(stream.firstStamp + n % 30));
      if (!service.Send()) {
        ++missing;
        continue;
      }
      uint8_t answered = 0;
      if (!WholeFrameOf(service.record->frameData, stream, answered)) ++wrong;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(wrong, 0);
    // The SDK kept frame after frame (each outlasts the bound), not only the first.
    EXPECT_GE(faults.Calls("ProcessingFrame.Submitted") - submittedBefore, 3u);
  }
}

}  // namespace
}  // namespace frames
