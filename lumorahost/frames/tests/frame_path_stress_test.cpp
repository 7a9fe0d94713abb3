// The whole frame path under load: an in-process DMFT sends frames marked with their
// request's number in every band of rows through the worker, the processing thread, the
// transform and the SDK stand-in with its blur on, while the selection changes, CMD_SETUP
// arrives, the SDK slows down and refuses frames, and the geometry changes mid-stream.
// Every request must get exactly one completion, and its answer must be its own frame or
// the whole blurred frame of one earlier request of its geometry that the engine was
// given, never older than an answer before it; a request the engine takes is answered with
// the frame the engine took before it. And frames that the SDK keeps past the sync's
// bound, with the stream going on.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "channel/frame_size.h"
#include "frames/testing/banded_frames.h"
#include "frames/testing/running_frame_path.h"
#include "koexp_standin_faults.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMORA_STRESS_SMALL 1
#endif
#endif

namespace frames {
namespace {

using BandedKind = testing::BandedVerdict::Kind;

// Why the answer to request `sequence` of stream `stream` is wrong, or empty when it is
// right. `streamOf` and `handed` tell each earlier request's stream and whether the engine
// took it; `newestEarlier` is the newest earlier request answered so far, `lastHanded` the
// last request the engine took before this one, `handedNow` whether it took this one.
struct AnswerRules {
  const std::vector<int>& streamOf;
  const std::vector<bool>& handed;
  uint32_t newestEarlier;
  uint32_t lastHanded;
};

std::string Fault(const testing::BandedVerdict& verdict, int stream, bool handedNow,
                  const AnswerRules& rules) {
  if (verdict.kind == BandedKind::Wrong) return "not one whole frame";
  if (verdict.kind == BandedKind::Own) return "";
  const uint32_t from = verdict.sequence;
  if (rules.streamOf[from] != stream) return "a frame of another geometry";
  if (!rules.handed[from]) return "the frame of a request the engine never took";
  if (!verdict.changed) return "an earlier frame the effects left as it was";
  if (from < rules.newestEarlier) return "older than an answer before it";
  if (handedNow && from != rules.lastHanded)
    return "not the frame the engine took last (" + std::to_string(rules.lastHanded) + ")";
  return "";
}

TEST(FramePathStress, EveryRequestGetsOneWholeAnswer) {
#ifdef LUMORA_STRESS_SMALL
  const channel::FrameGeometry streams[] = {
      {320, 240, 320, 1}, {160, 120, 160, 1}, {64, 48, 128, 2}};
  constexpr int kRequests = 3000;
#else
  const channel::FrameGeometry streams[] = {
      {1920, 1080, 1920, 1}, {1280, 720, 1280, 1}, {640, 480, 1280, 2}};
  constexpr int kRequests = 10000;
#endif
  koexp_standin::StandinFaults faults;
  testing::RunningFramePath service(0x1);
  ASSERT_TRUE(service.Running());
  DMFTSharedData* record = service.record;
  const std::atomic<uint64_t>& handedOver = service.State().Path.handedOver;
  std::mt19937 random(12345);
  // Each with the stand-in's blur on (bit 0), but for 0x0, which hands nothing over.
  const uint32_t selections[] = {0x1, 0x101, 0x10001, 0x0, 0x21, 0x50001};
  std::vector<int> streamOf(kRequests + 1, -1);
  std::vector<bool> handed(kRequests + 1, false);
  uint32_t newestEarlier = 0, lastHanded = 0;
  int missing = 0, extra = 0, wrong = 0, processed = 0, own = 0;
  std::string firstWrong;
  for (int n = 0; n < kRequests; ++n) {
    const uint32_t sequence = static_cast<uint32_t>(n) + 1;
    const int stream = (n / 700) % 3;
    streamOf[sequence] = stream;
    if (n % 250 == 0) service.State().NewKoSDKEffectEnum.store(selections[random() % 6]);
    if (n % 900 == 450) faults.SetFrameDelayMs(30);
    if (n % 900 == 500) faults.SetFrameDelayMs(0);
    if (n % 1100 == 600) faults.SetStatus("ProcessingFrame", -1);
    if (n % 1100 == 650) faults.SetStatus("ProcessingFrame", 0);
    const channel::FrameGeometry& g = streams[stream];
    const bool setupCommand = n % 600 == 300;
    service.Header(g, setupCommand ? CMD_SETUP : CMD_PROCESS);
    testing::FillBanded(record->frameData, g, sequence);
    const uint64_t handedBefore = handedOver.load();
    if (!service.Send()) {
      ++missing;
      continue;
    }
    if (service.complete.Wait(0) == kernel::WaitResult::Signaled) ++extra;
    const bool handedNow = handedOver.load() != handedBefore;
    handed[sequence] = handedNow;
    if (!setupCommand) {
      const testing::BandedVerdict verdict = testing::JudgeBanded(record->frameData, g, sequence);
      const std::string fault =
          Fault(verdict, stream, handedNow, {streamOf, handed, newestEarlier, lastHanded});
      if (!fault.empty()) {
        if (firstWrong.empty()) firstWrong = "request " + std::to_string(sequence) + ": " + fault;
        ++wrong;
      } else if (verdict.kind == BandedKind::Own) {
        ++own;
      } else {
        ++processed;
        newestEarlier = verdict.sequence;
      }
    }
    if (handedNow) lastHanded = sequence;
  }

  EXPECT_EQ(missing, 0);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
  // How many answers come processed depends on the machine's load (the transform runs
  // beside the requests); that processing goes on at all is what must hold.
  EXPECT_GT(processed, kRequests / 50) << own << " answered with their own input";
}

// A frame the SDK keeps past the sync's bound keeps its input. With the bound at 0 ms the
// transform gives up on every frame at its first sync; the stand-in's thread reads the
// kept frame's input 5 ms later, while the stream goes on and the frames after it pass by.
// Under ThreadSanitizer a worker that copied the next frame over the kept one is reported.
// The selection (0x80) hands every frame over but sets up no effect, so the stand-in only
// copies the picture: after a long effect ThreadSanitizer can no longer trace the SDK's
// read, and drops its report. Each kept frame has the SDK taken as lost and brought up
// again, while the worker hands nothing over; how many requests pass meanwhile depends on
// the machine, so each stream goes on until the SDK has kept three frames (or a bound).
TEST(FramePathStress, AFrameTheSdkKeepsKeepsItsInput) {
  koexp_standin::StandinFaults faults;
  faults.SetFrameDelayMs(5);
  engine::TransformSettings transform;
  transform.syncLimitMs = 0;
  testing::RunningFramePath service(0x80, transform);
  ASSERT_TRUE(service.Running());
  const channel::FrameGeometry streams[] = {{640, 480, 640, 1}, {640, 480, 1280, 2}};
  constexpr int kRequests = 150;
  constexpr int kMaxRequests = 20000;
  constexpr uint32_t kKeptFrames = 3;
  uint32_t sequence = 0;
  for (const channel::FrameGeometry& stream : streams) {
    SCOPED_TRACE(stream.mediaFormat);
    const uint32_t submittedBefore = faults.Calls("ProcessingFrame.Submitted");
    const uint32_t firstOfStream = sequence + 1;
    int missing = 0, wrong = 0;
    const auto submitted = [&] {
      return faults.Calls("ProcessingFrame.Submitted") - submittedBefore;
    };
    for (int n = 0; n < kRequests || (n < kMaxRequests && submitted() < kKeptFrames); ++n) {
      ++sequence;
      service.Header(stream, CMD_PROCESS);
      testing::FillBanded(service.record->frameData, stream, sequence);
      if (!service.Send()) {
        ++missing;
        continue;
      }
      const testing::BandedVerdict verdict =
          testing::JudgeBanded(service.record->frameData, stream, sequence);
      if (verdict.kind == BandedKind::Wrong ||
          (verdict.kind == BandedKind::Earlier && verdict.sequence < firstOfStream))
        ++wrong;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(wrong, 0);
    // The SDK kept frame after frame (each outlasts the bound), not only the first.
    EXPECT_GE(submitted(), kKeptFrames);
  }
}

}  // namespace
}  // namespace frames
