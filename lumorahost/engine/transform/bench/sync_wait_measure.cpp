// The wait for a timed SDK, measured.
#include "engine/transform/bench/sync_wait_measure.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/koexpvima.h"
#include "engine/testing/recording_frame_dumps.h"
#include "engine/transform/frame_transform.h"

namespace engine::bench {

namespace {

using Clock = std::chrono::steady_clock;

// An SDK whose sync runs until the frame's time has passed since it was handed over;
// nothing else. Each frame's time is drawn around the SDK's time, the same draws in every
// run.
class TimedSdk final : public IKoExpVimaInterface {
 public:
  explicit TimedSdk(const WaitCase& sdkCase) : case_(sdkCase) {}
  KoExpVimaStatus EnumerateDevice(KoExpDeviceInfo*, uint32_t) override { return 0; }
  KoExpVimaStatus CreateDevice(const KoExpDeviceInfo*, KoExpDevice*) override { return 0; }
  KoExpVimaStatus ReservedSlot2() override { return 0; }
  KoExpVimaStatus ReservedSlot3() override { return 0; }
  KoExpVimaStatus CreateContext(KoExpDevice, KoExpContext*) override { return 0; }
  KoExpVimaStatus ReservedSlot5() override { return 0; }
  KoExpVimaStatus SetConfig(KoExpContext, const KoExpVimaConfig*) override { return 0; }
  KoExpVimaStatus PrepareProcessing(KoExpContext, const char*) override { return 0; }
  // Draws the frame's time and fixes its end at hand-over, so time the waiter sleeps counts
  // towards it. `spreadPercent` is the whole width of the range: 2000 us with 10 gives a share
  // from 0.95 to 1.05, so 1900 to 2100 us. The sync count starts again here, which makes `Syncs()`
  // a figure for the latest frame only.
  KoExpVimaStatus ProcessingFrame(KoExpContext, const KoExpVimaImage*,
                                  const KoExpVimaImage*) override {
    const double spread = static_cast<double>(case_.spreadPercent) / 100.0;
    std::uniform_real_distribution<double> share(1.0 - spread / 2, 1.0 + spread / 2);
    const double us = static_cast<double>(case_.sdkTime.count()) * share(draws_);
    finishes_ = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(us));
    syncs_ = 0;
    return 0;
  }
  // Counts every call, the one that finds the frame finished included. Asking does not move the
  // end, so polling more often cannot make a frame shorter.
  KoExpVimaStatus SyncOperation(KoExpContext) override {
    ++syncs_;
    return Clock::now() < finishes_ ? kKoSyncRunning : 0;
  }
  KoExpVimaStatus DestroyContext(KoExpContext) override { return 0; }
  KoExpVimaStatus DestroyDevice(KoExpDevice) override { return 0; }
  Clock::time_point Finishes() const { return finishes_; }
  uint32_t Syncs() const { return syncs_; }

 private:
  const WaitCase case_;
  // The fixed seed gives each instance the same sequence, so ways measured side by side wait for
  // frames of equal length.
  std::minstd_rand draws_{36};
  Clock::time_point finishes_;
  uint32_t syncs_ = 0;
};

// Sorts the caller's vector in place and cuts the position down: for 10 values, share 0.5 gives
// 4.5 and so index 4. The vector must not be empty, as `size() - 1` would wrap.
double At(std::vector<double>& values, double share) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

// Ends without a newline, so that `ReportWaits` can join several figures on one line.
void PrintFigures(std::FILE* out, const char* what, const WaitFigures& f) {
  std::fprintf(out, "%s %.0f us (p99 %.0f us, worst %.0f us), %.0f SyncOperation calls a frame",
               what, f.medianUs, f.p99Us, f.worstUs, f.medianSyncs);
}

}  // namespace

// Returns one entry per way, in the order of `ways`; `ReportWaits` picks its figures by that
// index.
std::vector<WaitFigures> MeasureWaits(const WaitCase& sdkCase, const std::vector<WaitWay>& ways) {
  constexpr int32_t kWidth = 640, kHeight = 480;
  // Held by pointer because `objects` stores the address of `sdk`, which must not move when the
  // vector grows. `transformer` is declared after the members it is built on, so it is destroyed
  // before them.
  struct Waiter {
    explicit Waiter(const WaitCase& c) : sdk(c) {}
    TimedSdk sdk;
    SdkObjects objects;
    testing::RecordingFrameDumps dumps;
    std::unique_ptr<FrameTransformer> transformer;
    std::vector<double> overshoots, syncs;
  };
  std::vector<std::unique_ptr<Waiter>> waiters;
  for (const WaitWay& way : ways) {
    auto waiter = std::make_unique<Waiter>(sdkCase);
    waiter->objects.pKoRenderer.store(&waiter->sdk);
    // Only a non-null handle is wanted: `TimedSdk` ignores the context it is given.
    waiter->objects.hKoContext.store(reinterpret_cast<KoExpContext>(&waiter->sdk));
    TransformSettings settings;
    settings.pause = way.pause;
    settings.sleepOnEstimate = way.sleepOnEstimate;
    waiter->transformer =
        std::make_unique<FrameTransformer>(waiter->objects, waiter->dumps, settings);
    waiters.push_back(std::move(waiter));
  }
  // NV12 takes one and a half bytes a pixel: 640 x 480 x 3 / 2 = 460800.
  std::vector<uint8_t> input(kWidth * kHeight * 3 / 2, 90), output(input.size());
  const TransformFrame frame{
      kWidth,       kHeight,      kWidth,       static_cast<uint32_t>(input.size()),
      kKoImageNv12, input.data(), output.data()};
  for (int i = 0; i < kWaitFrames; ++i) {
    // The ways take turns frame by frame, so a slow spell of the machine falls on all of them
    // rather than on one.
    for (const auto& waiter : waiters) {
      waiter->transformer->TransformResize(frame);
      // Read straight after the return, so it also holds whatever the transformer does after its
      // last sync.
      waiter->overshoots.push_back(
          std::chrono::duration<double, std::micro>(Clock::now() - waiter->sdk.Finishes()).count());
      waiter->syncs.push_back(waiter->sdk.Syncs());
    }
  }
  std::vector<WaitFigures> figures;
  for (const auto& waiter : waiters) {
    WaitFigures f;
    f.medianUs = At(waiter->overshoots, 0.5);
    f.p99Us = At(waiter->overshoots, 0.99);
    // The last element is the largest only because `At` has sorted the vector above.
    f.worstUs = waiter->overshoots.back();
    f.medianSyncs = At(waiter->syncs, 0.5);
    figures.push_back(f);
  }
  return figures;
}

void ReportWaits(std::FILE* out, threads::ShortPause& system, threads::ShortPause* tick,
                 const char* tickName) {
  const WaitCase cases[] = {{std::chrono::microseconds(2000), 10},
                            {std::chrono::microseconds(5000), 10},
                            {std::chrono::microseconds(10000), 10}};
  for (const WaitCase& c : cases) {
    // The order matters: the estimate is read below as index 0, the poll as 1 and the optional
    // tick as 2.
    std::vector<WaitWay> ways = {{&system, true}, {&system, false}};
    if (tick != nullptr) ways.push_back({tick, false});
    const std::vector<WaitFigures> figures = MeasureWaits(c, ways);
    const WaitFigures& estimate = figures[0];
    const WaitFigures& poll = figures[1];
    std::fprintf(out,
                 "SDK time %.0f ms (each frame within %u%% around it), %d frames each, in turn:",
                 static_cast<double>(c.sdkTime.count()) / 1000.0, c.spreadPercent, kWaitFrames);
    PrintFigures(out, " the wait returned after the SDK's end by", estimate);
    PrintFigures(out, "; today's poll by", poll);
    if (tick != nullptr) PrintFigures(out, tickName, figures[2]);
    // A poll figure under 1 us counts as 1, which keeps the ratio finite: 0.8 against 0.4 prints
    // 0.80, not 2.00.
    std::fprintf(out, "\n  median %.2f and p99 %.2f of today's poll's (target: at most 1 each)\n",
                 estimate.medianUs / std::max(poll.medianUs, 1.0),
                 estimate.p99Us / std::max(poll.p99Us, 1.0));
  }
}

}  // namespace engine::bench
