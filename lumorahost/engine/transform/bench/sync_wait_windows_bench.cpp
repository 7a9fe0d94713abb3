// The wait for a slow SDK as the Windows build waits, run under Wine by the bench script:
// frames through the transform against an SDK whose sync finishes a set time after the
// frame was submitted, waited for with the system's short pause, beside the same frames
// waited for with a pause of Sleep(1), which on Windows lasts until the timer's next tick.
// Printed: the SDK's own time and how far past it each wait returned (the overshoot).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/koexpvima.h"
#include "engine/testing/recording_frame_dumps.h"
#include "engine/transform/frame_transform.h"
#include "os/short_pause.h"

namespace {

using Clock = std::chrono::steady_clock;

// An SDK whose sync runs until `sdkTime` after the frame was handed over; nothing else.
class TimedSdk final : public IKoExpVimaInterface {
 public:
  explicit TimedSdk(std::chrono::microseconds sdkTime) : sdkTime_(sdkTime) {}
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
    submitted_ = Clock::now();
    return 0;
  }
  KoExpVimaStatus SyncOperation(KoExpContext) override {
    return Clock::now() - submitted_ < sdkTime_ ? kKoSyncRunning : 0;
  }
  KoExpVimaStatus DestroyContext(KoExpContext) override { return 0; }
  KoExpVimaStatus DestroyDevice(KoExpDevice) override { return 0; }
  Clock::time_point Submitted() const { return submitted_; }

 private:
  const std::chrono::microseconds sdkTime_;
  Clock::time_point submitted_;
};

class TickSleep final : public threads::ShortPause {
 public:
  void For(std::chrono::microseconds) override { ::Sleep(1); }
};

struct Overshoot {
  double median, worst;
};

Overshoot Measure(threads::ShortPause& pause, std::chrono::microseconds sdkTime) {
  constexpr int kFrames = 200;
  constexpr int32_t kWidth = 640, kHeight = 480;
  TimedSdk sdk(sdkTime);
  engine::SdkObjects objects;
  objects.pKoRenderer.store(&sdk);
  objects.hKoContext.store(reinterpret_cast<KoExpContext>(&sdk));
  engine::testing::RecordingFrameDumps dumps;
  engine::TransformSettings settings;
  settings.pause = &pause;
  engine::FrameTransformer transformer(objects, dumps, settings);
  std::vector<uint8_t> input(kWidth * kHeight * 3 / 2, 90), output(input.size());
  const engine::TransformFrame frame{
      kWidth,       kHeight,      kWidth,       static_cast<uint32_t>(input.size()),
      kKoImageNv12, input.data(), output.data()};
  std::vector<double> overshoots;
  for (int i = 0; i < kFrames; ++i) {
    transformer.TransformResize(frame);
    const double total =
        std::chrono::duration<double, std::micro>(Clock::now() - sdk.Submitted()).count();
    overshoots.push_back(total - static_cast<double>(sdkTime.count()));
  }
  std::sort(overshoots.begin(), overshoots.end());
  return {overshoots[overshoots.size() / 2], overshoots.back()};
}

}  // namespace

int main() {
  threads::SystemShortPause system;
  TickSleep tick;
  std::printf("the short pause %s a high-resolution timer\n",
              system.HighResolution() ? "waits on" : "has no (the processor is given up instead)");
  for (const int ms : {2, 5}) {
    const std::chrono::microseconds sdkTime(ms * 1000);
    const Overshoot pause = Measure(system, sdkTime);
    const Overshoot sleep = Measure(tick, sdkTime);
    std::printf(
        "SDK time %d ms: the wait returned %.0f us after the SDK finished (median; worst %.0f "
        "us), beside %.0f us (worst %.0f us) with Sleep(1) between polls\n",
        ms, pause.median, pause.worst, sleep.median, sleep.worst);
  }
  return 0;
}
