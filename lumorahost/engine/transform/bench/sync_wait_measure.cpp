// The wait for a timed SDK, measured.
#include "engine/transform/bench/sync_wait_measure.h"

#include <algorithm>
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
  KoExpVimaStatus ProcessingFrame(KoExpContext, const KoExpVimaImage*,
                                  const KoExpVimaImage*) override {
    const double spread = static_cast<double>(case_.spreadPercent) / 100.0;
    std::uniform_real_distribution<double> share(1.0 - spread / 2, 1.0 + spread / 2);
    const double us = static_cast<double>(case_.sdkTime.count()) * share(draws_);
    finishes_ = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(us));
    syncs_ = 0;
    return 0;
  }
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
  std::minstd_rand draws_{36};
  Clock::time_point finishes_;
  uint32_t syncs_ = 0;
};

double At(std::vector<double>& values, double share) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

void PrintFigures(std::FILE* out, const char* what, const WaitFigures& f) {
  std::fprintf(out, "%s %.0f us (p99 %.0f us, worst %.0f us), %.0f SyncOperation calls a frame",
               what, f.medianUs, f.p99Us, f.worstUs, f.medianSyncs);
}

}  // namespace

WaitFigures MeasureWait(threads::ShortPause& pause, const WaitCase& sdkCase, bool sleepOnEstimate) {
  constexpr int32_t kWidth = 640, kHeight = 480;
  TimedSdk sdk(sdkCase);
  SdkObjects objects;
  objects.pKoRenderer.store(&sdk);
  objects.hKoContext.store(reinterpret_cast<KoExpContext>(&sdk));
  testing::RecordingFrameDumps dumps;
  TransformSettings settings;
  settings.pause = &pause;
  settings.sleepOnEstimate = sleepOnEstimate;
  FrameTransformer transformer(objects, dumps, settings);
  std::vector<uint8_t> input(kWidth * kHeight * 3 / 2, 90), output(input.size());
  const TransformFrame frame{
      kWidth,       kHeight,      kWidth,       static_cast<uint32_t>(input.size()),
      kKoImageNv12, input.data(), output.data()};
  std::vector<double> overshoots, syncs;
  for (int i = 0; i < kWaitFrames; ++i) {
    transformer.TransformResize(frame);
    overshoots.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - sdk.Finishes()).count());
    syncs.push_back(sdk.Syncs());
  }
  WaitFigures figures;
  figures.medianUs = At(overshoots, 0.5);
  figures.p99Us = At(overshoots, 0.99);
  figures.worstUs = overshoots.back();
  figures.medianSyncs = At(syncs, 0.5);
  return figures;
}

void ReportWaits(std::FILE* out, threads::ShortPause& system, threads::ShortPause* tick,
                 const char* tickName) {
  const WaitCase cases[] = {{std::chrono::microseconds(2000), 10},
                            {std::chrono::microseconds(5000), 10},
                            {std::chrono::microseconds(10000), 10}};
  for (const WaitCase& c : cases) {
    const WaitFigures estimate = MeasureWait(system, c, true);
    const WaitFigures poll = MeasureWait(system, c, false);
    std::fprintf(out, "SDK time %.0f ms (each frame within %u%% around it), %d frames:",
                 static_cast<double>(c.sdkTime.count()) / 1000.0, c.spreadPercent, kWaitFrames);
    PrintFigures(out, " the wait returned after the SDK's end by", estimate);
    PrintFigures(out, "; today's poll by", poll);
    std::fprintf(out, "\n  median %.2f and p99 %.2f of today's poll's (target: at most 1 each)",
                 estimate.medianUs / std::max(poll.medianUs, 1.0),
                 estimate.p99Us / std::max(poll.p99Us, 1.0));
    if (tick != nullptr) {
      PrintFigures(out, tickName, MeasureWait(*tick, c, false));
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace engine::bench
