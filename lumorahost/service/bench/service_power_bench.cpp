// The effects service's cost on a battery, natively, each figure beside its reference
// measured in the same run, from the threads' own counts in /proc:
// - idle, with no DMFT and again after a stream has ended: the wake-ups a second of the
//   service's threads over 10 s, beside a process that only sleeps (target 0);
// - while a DMFT streams 1920x1080 NV12 at 30 fps with blur: the service's processor time
//   per request and per processed frame outside the SDK's own work (the stand-in's worker
//   threads), beside the processor time of the frame's copies made as the service makes
//   them (its scaler for the SDK's picture and back), run at the same pace with the
//   stream's counts after each block of it (target at most 1.5x), and beside plain copies
//   of the same bytes; its
//   context switches per request (target at most 20) and the SDK's sync calls per
//   processed frame; then the same stream with the wait's estimate off (every frame polled
//   from the start, as before the estimate) beside it.
// The service runs whole (CSampleService: the worker, the processing thread, the set-ups,
// the live state and the message writer) over the SDK stand-in; this program's main
// thread is the DMFT and is not counted.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "camera_scene.h"
#include "channel/dmft_channel.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "koexp_standin_faults.h"
#include "os/event.h"
#include "os/media_clock.h"
#include "os/shared_region.h"
#include "service/bench/frame_copies.h"
#include "service/effects_service.h"
#include "service/testing/stop_under_load.h"
#include "thread_costs.h"

namespace {

using Clock = std::chrono::steady_clock;
using thread_costs::ThreadCost;

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr uint32_t kBlur = 0x1;  // lumora-ctl effects blur
constexpr int kFps = 30;
constexpr int kWarmUpRequests = 30;
constexpr int kRequests = 300;
constexpr int kBlocks = 10;
constexpr auto kIdleWindow = std::chrono::seconds(10);
// After a stream's last request: the DMFT counts as connected for 2 s, and the record that
// says it no longer is takes one more wake-up.
constexpr auto kAfterStream = std::chrono::seconds(3);
constexpr auto kInterval = std::chrono::microseconds(1000000 / kFps);

const int kMainThread = gettid();

bool IsService(const ThreadCost& thread) {
  return thread.tid != kMainThread && thread.name != koexp_standin::kWorkerThreadName;
}
bool IsSdk(const ThreadCost& thread) { return thread.name == koexp_standin::kWorkerThreadName; }

double PerSecond(uint64_t count, Clock::duration window) {
  return static_cast<double>(count) / std::chrono::duration<double>(window).count();
}

// A process that only sleeps, the idle figure's reference.
class Sleeper {
 public:
  Sleeper() : pid_(fork()) {
    if (pid_ == 0) {
      for (;;) pause();
    }
  }
  ~Sleeper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  const pid_t pid_;
};

// The service's threads and the sleeper over one idle window.
void Idle(const char* what, const Sleeper& sleeper) {
  const auto serviceBefore = thread_costs::ReadProcess(getpid());
  const auto sleeperBefore = thread_costs::ReadProcess(sleeper.Pid());
  const auto begin = Clock::now();
  std::this_thread::sleep_for(kIdleWindow);
  const auto window = Clock::now() - begin;
  const thread_costs::Totals service =
      thread_costs::Between(serviceBefore, thread_costs::ReadProcess(getpid()),
                            [](auto& t) { return t.tid != kMainThread; });
  const thread_costs::Totals reference = thread_costs::Between(
      sleeperBefore, thread_costs::ReadProcess(sleeper.Pid()), [](auto&) { return true; });
  std::printf(
      "idle, %s, %.0f s: the service's %llu threads %.1f wake-ups/s (%llu context switches), "
      "beside %.1f of a process that only sleeps (target 0)\n",
      what, std::chrono::duration<double>(window).count(),
      static_cast<unsigned long long>(service.threads), PerSecond(service.voluntary, window),
      static_cast<unsigned long long>(service.Switches()), PerSecond(reference.voluntary, window));
}

// The DMFT's side of the channel: frames of the camera scene, one request at a time.
class Dmft {
 public:
  Dmft()
      : region_(kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES)),
        start_(kernel::Event::Open(DMFT_EVENT_START_PROCESS)),
        complete_(kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS)),
        scene_(static_cast<size_t>(kWidth) * kHeight * 3 / 2) {
    camera_scene::Draw({scene_.data(), camera_scene::PixelFormat::Nv12, kWidth, kHeight, kWidth},
                       1);
  }
  bool Opened() const { return region_ && start_ && complete_; }
  bool Send() {
    auto* record = static_cast<DMFTSharedData*>(region_.data());
    record->dwWidth = kWidth;
    record->dwHeight = kHeight;
    record->dwStride = kWidth;
    record->dwMediaFormat = DMFT_FORMAT_NV12;
    record->dwCmd = CMD_PROCESS;
    std::memcpy(record->frameData, scene_.data(), scene_.size());
    start_.Set();
    return complete_.Wait(2000) == kernel::WaitResult::Signaled;
  }

 private:
  kernel::SharedRegion region_;
  kernel::Event start_;
  kernel::Event complete_;
  std::vector<uint8_t> scene_;
};

// The frame's copies with a stream's counts at the stream's pace: their thread's cost.
uint64_t CopiesCpuNs(const service::bench::CopyCounts& counts, service::bench::ScaledCopies kind) {
  service::bench::FrameCopies copies(kWidth, kHeight, counts, kind);
  int copier = 0;
  std::vector<ThreadCost> before, after;
  service::bench::RunCopies(
      copies, counts.requests, kFps,
      [&] {
        copier = gettid();
        before = thread_costs::ReadProcess(getpid());
      },
      [&] { after = thread_costs::ReadProcess(getpid()); });
  return thread_costs::Between(before, after, [&](const ThreadCost& t) { return t.tid == copier; })
      .cpuNs;
}

struct StreamFigures {
  bool served = false;
  service::bench::CopyCounts counts;
  uint64_t syncCalls = 0;
  uint64_t sdkFrames = 0;
  thread_costs::Totals service, sdk;
  // The copies of each block's counts, made after it, as the service makes them and plainly.
  uint64_t copiesNs = 0, plainNs = 0;
};

void Add(thread_costs::Totals& sum, const thread_costs::Totals& block) {
  sum.voluntary += block.voluntary;
  sum.involuntary += block.involuntary;
  sum.cpuNs += block.cpuNs;
}

// kWarmUpRequests, then kRequests measured at kFps in kBlocks blocks, each followed by the
// copies of its counts when `withCopies`, so that the service and its yardstick see the
// same machine (others' work on it comes and goes).
StreamFigures Stream(frames::HostState& state, const koexp_standin::StandinFaults& faults,
                     bool withCopies) {
  StreamFigures figures;
  Dmft dmft;
  if (!dmft.Opened()) return figures;
  auto next = Clock::now();
  for (int i = 0; i < kWarmUpRequests; ++i, next += kInterval) {
    std::this_thread::sleep_until(next);
    if (!dmft.Send()) return figures;
  }
  const frames::PathCounters& counters = state.Counters;
  const auto counts = [&] {
    return service::bench::CopyCounts{counters.worker.requests.load(), state.Path.handedOver.load(),
                                      counters.processing.processed.load()};
  };
  int answered = 0;
  for (int block = 0; block < kBlocks; ++block) {
    const service::bench::CopyCounts before = counts();
    const uint64_t syncsBefore = faults.Calls("SyncOperation");
    const uint64_t sdkBefore = faults.Calls("SyncOperation.Finished");
    const auto costsBefore = thread_costs::ReadProcess(getpid());
    next = Clock::now();
    for (int i = 0; i < kRequests / kBlocks; ++i, next += kInterval) {
      std::this_thread::sleep_until(next);
      answered += dmft.Send() ? 1 : 0;
    }
    // The last frame handed over is processed within a frame interval.
    std::this_thread::sleep_until(next);
    const auto costsAfter = thread_costs::ReadProcess(getpid());
    const service::bench::CopyCounts after = counts();
    const service::bench::CopyCounts done{after.requests - before.requests,
                                          after.handedOver - before.handedOver,
                                          after.processed - before.processed};
    figures.counts.requests += done.requests;
    figures.counts.handedOver += done.handedOver;
    figures.counts.processed += done.processed;
    figures.syncCalls += faults.Calls("SyncOperation") - syncsBefore;
    figures.sdkFrames += faults.Calls("SyncOperation.Finished") - sdkBefore;
    Add(figures.service, thread_costs::Between(costsBefore, costsAfter, IsService));
    Add(figures.sdk, thread_costs::Between(costsBefore, costsAfter, IsSdk));
    if (withCopies) {
      figures.copiesNs += CopiesCpuNs(done, service::bench::ScaledCopies::ByTheScaler);
      figures.plainNs += CopiesCpuNs(done, service::bench::ScaledCopies::Plain);
    }
  }
  figures.served = answered == kRequests;
  return figures;
}

// The service over a host state of its own, with `transform`'s settings.
class RunningService {
 public:
  explicit RunningService(const engine::TransformSettings& transform)
      : state_(std::make_unique<frames::HostState>(
            engine::EngineServices{engine::SystemMediaClock(), dumps_, transform})) {
    state_->NewKoSDKEffectEnum.store(kBlur);
    service_ = std::make_unique<CSampleService>(L"LumoraSvc", *state_, system_, watcher_);
    service_->HandleStart(0, nullptr);
  }
  ~RunningService() { service_->HandleStop(); }
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;
  bool Running() const { return service_->Status().dwCurrentState == 4; }
  frames::HostState& State() { return *state_; }

 private:
  engine::testing::RecordingFrameDumps dumps_;
  service::testing::SettledHostSystem system_;
  service::testing::StillSelection watcher_;
  std::unique_ptr<frames::HostState> state_;
  std::unique_ptr<CSampleService> service_;
};

double Per(uint64_t total, uint64_t count) {
  return count == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(count);
}

void PrintStream(const StreamFigures& s) {
  const auto& c = s.counts;
  const uint64_t copiesNs = s.copiesNs, plainNs = s.plainNs;
  std::printf(
      "streaming %dx%d NV12 at %d fps with blur, %llu requests (%llu handed over, %llu "
      "processed) in %d blocks, each beside the copies of its counts:\n",
      kWidth, kHeight, kFps, static_cast<unsigned long long>(c.requests),
      static_cast<unsigned long long>(c.handedOver), static_cast<unsigned long long>(c.processed),
      kBlocks);
  std::printf(
      "  processor time outside the SDK: %.0f us per request, %.0f us per processed frame, "
      "beside the frame's copies as the service makes them (its scaler to the SDK's picture "
      "and back), %.0f us and %.0f us: ratio %.2f (target at most 1.50)\n",
      Per(s.service.cpuNs, c.requests * 1000), Per(s.service.cpuNs, c.processed * 1000),
      Per(copiesNs, c.requests * 1000), Per(copiesNs, c.processed * 1000),
      Per(s.service.cpuNs, copiesNs));
  std::printf("  beside plain copies of the same bytes, %.0f us per request: ratio %.2f\n",
              Per(plainNs, c.requests * 1000), Per(s.service.cpuNs, plainNs));
  std::printf(
      "  context switches: %.1f per request (target at most 20), of which wake-ups %.1f; the "
      "SDK's own threads: %.0f us per processed frame\n",
      Per(s.service.Switches(), c.requests), Per(s.service.voluntary, c.requests),
      Per(s.sdk.cpuNs, s.sdkFrames * 1000));
  std::printf("  SyncOperation calls: %.1f per processed frame\n", Per(s.syncCalls, s.sdkFrames));
}

}  // namespace

int main() {
  const Sleeper sleeper;
  if (sleeper.Pid() < 0) {
    std::printf("service_power_bench: no process to sleep beside the service\n");
    return 1;
  }
  // Messages are formatted, then dropped.
  diagnostics::testing::DiagnosticModeScope mode(2);
  koexp_standin::StandinFaults faults;
  StreamFigures estimate, poll;
  {
    RunningService service({});
    if (!service.Running()) {
      std::printf("service_power_bench: the service did not start\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the start's set-up ends
    Idle("no DMFT", sleeper);
    estimate = Stream(service.State(), faults, true);
    std::this_thread::sleep_for(kAfterStream);
    Idle("from 3 s after a stream's last request", sleeper);
  }
  {
    engine::TransformSettings todays;
    todays.sleepOnEstimate = false;
    RunningService service(todays);
    if (service.Running()) poll = Stream(service.State(), faults, false);
  }
  if (!estimate.served || !poll.served) {
    std::printf("service_power_bench: the service did not answer every request\n");
    return 1;
  }
  PrintStream(estimate);
  const uint64_t copiesNs = estimate.copiesNs;
  std::printf(
      "  the same stream with today's poll (the wait's estimate off): %.0f us per request "
      "(ratio %.2f to the copies), %.1f context switches per request, %.1f SyncOperation "
      "calls per processed frame\n",
      Per(poll.service.cpuNs, poll.counts.requests * 1000),
      Per(poll.service.cpuNs, copiesNs) * Per(estimate.counts.requests, poll.counts.requests),
      Per(poll.service.Switches(), poll.counts.requests), Per(poll.syncCalls, poll.sdkFrames));
  return 0;
}
