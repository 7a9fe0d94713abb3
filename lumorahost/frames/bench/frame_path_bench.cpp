// The frame path's speed, each figure beside its reference measured in the same run:
// - the DMFT's round trip of a 1920x1080 NV12 frame with effects on, median and tail over
//   10,000 requests, beside the copies the worker performed for it and one event round
//   trip;
// - the round trip with the service's live state published beside it and without;
// - the share of frames the effects engine was given, beside what the hand-over rule
//   allows (a frame goes to the processing thread only when it arrives while that thread
//   is idle: with transform time T and camera interval I, one every ceil(T/I) frames),
//   and beside the same share with today's poll (the wait's estimate off: every frame
//   polled from its start);
// - with the SDK slowed to 10 frames a second, the DMFT's answers at its own rate;
// - the SDK's SyncOperation calls per processed frame with the stand-in's blur at 720p and
//   1080p, 30 frames a second (median; target at most 20), beside today's poll's.
// The service runs whole: worker, processing thread, transform and the SDK stand-in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "frames/frame_path.h"
#include "frames/live_state_publisher.h"
#include "frames/testing/running_frame_path.h"
#include "koexp_standin_faults.h"
#include "os/event.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1,
                         static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// One request of the given geometry with a frame whose first bytes are `stamp`; false when
// no answer came within a second.
bool Request(frames::testing::RunningFramePath& service, uint32_t width, uint32_t height,
             uint8_t stamp) {
  service.Header({width, height, width, 1}, CMD_PROCESS);
  std::memset(service.record->frameData, stamp, 16);
  return service.Send(1000);
}

// The reference of one request: the copies the worker made for it (the frame in the
// record and, when the frame was handed over, the input buffer) between buffers of the
// same size, and one event round trip between two threads, as the DMFT and the worker do.
// After each round the other thread writes the result from the input, as the transform
// does on its own core, so the copies start from buffers in the same state as the
// worker's. Its rounds alternate with the service's requests: the service's transforms and
// copies run between two rounds as the reference's run between two requests.
class Reference {
 public:
  Reference()
      : record_(kBytes, 7),
        result_(kBytes, 9),
        input_(kBytes),
        ping_(kernel::Event::Create("Local\\LumoraBench.Ping", kernel::EventReset::Auto)),
        pong_(kernel::Event::Create("Local\\LumoraBench.Pong", kernel::EventReset::Auto)),
        work_(kernel::Event::Create("Local\\LumoraBench.Work", kernel::EventReset::Auto)),
        done_(kernel::Event::Create("Local\\LumoraBench.Done", kernel::EventReset::Auto)),
        peer_([this] {
          while (true) {
            ping_.Wait(kernel::kWaitForever);
            if (stopping_.load()) return;
            pong_.Set();
            work_.Wait(kernel::kWaitForever);
            std::memcpy(result_.data(), input_.data(), kBytes);
            done_.Set();
          }
        }) {}
  ~Reference() {
    stopping_.store(true);
    ping_.Set();
    peer_.join();
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  double Round(bool handedOver) {
    const auto begin = Clock::now();
    ping_.Set();
    pong_.Wait(kernel::kWaitForever);
    if (handedOver) std::memcpy(input_.data(), record_.data(), kBytes);
    std::memcpy(record_.data(), result_.data(), kBytes);
    benchmark::DoNotOptimize(input_.data());
    benchmark::DoNotOptimize(record_.data());
    benchmark::ClobberMemory();
    const double took = Microseconds(Clock::now() - begin);
    work_.Set();
    done_.Wait(kernel::kWaitForever);
    return took;
  }

 private:
  static constexpr size_t kBytes = 1920 * 1080 * 3 / 2;
  std::vector<uint8_t> record_, result_, input_;
  kernel::Event ping_, pong_, work_, done_;
  std::atomic<bool> stopping_{false};
  std::thread peer_;  // last: it starts once everything above is set
};

// At a fast camera's pace (60 frames a second), as the DMFT sends them, a reference round
// half-way between two requests; enough requests for the tail (p99.9 and the worst) to
// mean something.
void RoundTrip(frames::testing::RunningFramePath& service) {
  constexpr int kRequests = 10000;
  const auto interval = std::chrono::microseconds(16667);
  for (int i = 0; i < 30; ++i) Request(service, 1920, 1080, static_cast<uint8_t>(40 + i % 50));
  Reference reference;
  std::vector<double> times, references;
  times.reserve(kRequests);
  references.reserve(kRequests);
  int handed = 0;
  auto next = Clock::now();
  for (int i = 0; i < kRequests; ++i) {
    std::this_thread::sleep_until(next);
    const uint64_t handedBefore = service.State().Path.handedOver.load();
    const auto begin = Clock::now();
    Request(service, 1920, 1080, static_cast<uint8_t>(40 + i % 50));
    times.push_back(Microseconds(Clock::now() - begin));
    const bool handedOver = service.State().Path.handedOver.load() != handedBefore;
    if (handedOver) ++handed;
    std::this_thread::sleep_until(next + interval / 2);
    references.push_back(reference.Round(handedOver));
    next += interval;
  }
  const double median = Median(times);
  const double floor = Median(references);
  const double tail = Percentile(times, 0.999);
  const double floorTail = Percentile(references, 0.999);
  const double worst = *std::max_element(times.begin(), times.end());
  const double floorWorst = *std::max_element(references.begin(), references.end());
  std::printf(
      "round trip, 1920x1080 NV12 at 60 fps, effects on, %d requests: median %.1f us, p99 %.1f "
      "us, p99.9 %.1f us, worst %.1f us\n",
      kRequests, median, Percentile(times, 0.99), tail, worst);
  std::printf(
      "  reference between the requests (the same copies, %d of %d frames handed over, and an "
      "event round trip): median %.1f us, p99 %.1f us, p99.9 %.1f us, worst %.1f us\n",
      handed, kRequests, floor, Percentile(references, 0.99), floorTail, floorWorst);
  std::printf("  median ratio %.2f (target at most 1.20)\n", median / floor);
  std::printf("  p99.9 ratio %.2f (target at most 1.50)\n", tail / floorTail);
  std::printf(
      "  worst %.1f ms beside the reference's %.1f ms (target: within a 60 fps frame interval, "
      "16.7 ms, when the reference's is)\n",
      worst / 1000, floorWorst / 1000);
}

// The round trip with the service's live state published beside the path and without it,
// in alternating blocks of the same stream so that both see the same machine.
void LiveStateCost(frames::testing::RunningFramePath& service) {
  constexpr int kBlocks = 8;
  constexpr int kPerBlock = 250;
  const auto interval = std::chrono::microseconds(16667);
  std::vector<double> with, without;
  auto next = Clock::now();
  for (int block = 0; block < kBlocks; ++block) {
    const bool publishing = block % 2 == 1;
    frames::LiveStatePublisher publisher("Global\\LumoraBench.LiveState");
    if (publishing && publisher.Start(service.State(), LUMORA_SERVICE_RUNNING) != 0) {
      std::printf("frame_path_bench: the live state could not be published\n");
      return;
    }
    for (int i = 0; i < kPerBlock; ++i) {
      std::this_thread::sleep_until(next);
      const auto begin = Clock::now();
      Request(service, 1920, 1080, static_cast<uint8_t>(40 + i % 50));
      (publishing ? with : without).push_back(Microseconds(Clock::now() - begin));
      next += interval;
    }
  }
  std::printf(
      "round trip with the live state published: median %.1f us, p99 %.1f us, beside %.1f us, "
      "p99 %.1f us without it (%d requests each, 1920x1080 NV12 at 60 fps): ratio %.2f\n",
      Median(with), Percentile(with, 0.99), Median(without), Percentile(without, 0.99),
      kBlocks / 2 * kPerBlock, Median(with) / Median(without));
}

struct SharePoint {
  double fps;
  uint32_t transformMs;
};
const SharePoint kSharePoints[] = {{15, 100}, {30, 5},  {30, 50}, {30, 80},
                                   {60, 25},  {60, 40}, {60, 90}};

// Frames given to the engine at each point, against a frame delay of the SDK of T.
std::vector<double> ProcessedShares(frames::testing::RunningFramePath& service,
                                    koexp_standin::StandinFaults& faults) {
  std::vector<double> handedCounts;
  for (const SharePoint& point : kSharePoints) {
    faults.SetFrameDelayMs(point.transformMs);
    const double intervalMs = 1000.0 / point.fps;
    const int frames = static_cast<int>(point.fps * 4);
    for (int i = 0; i < 10; ++i) Request(service, 640, 480, 60);  // settle after the change
    std::this_thread::sleep_for(std::chrono::milliseconds(point.transformMs + 20));
    const uint64_t before = service.State().Path.handedOver.load();
    auto next = Clock::now();
    for (int i = 0; i < frames; ++i) {
      std::this_thread::sleep_until(next);
      Request(service, 640, 480, static_cast<uint8_t>(40 + i % 50));
      next += std::chrono::microseconds(static_cast<int64_t>(intervalMs * 1000));
    }
    handedCounts.push_back(static_cast<double>(service.State().Path.handedOver.load() - before));
  }
  faults.SetFrameDelayMs(0);
  return handedCounts;
}

void PrintShares(const std::vector<double>& handed, const std::vector<double>& todays) {
  std::printf(
      "processed frames beside the hand-over rule's ideal (640x480 NV12), and today's poll's:\n");
  for (size_t i = 0; i < std::size(kSharePoints) && i < handed.size() && i < todays.size(); ++i) {
    const SharePoint& point = kSharePoints[i];
    const double intervalMs = 1000.0 / point.fps;
    const int frames = static_cast<int>(point.fps * 4);
    const double ideal = frames / std::ceil(point.transformMs / intervalMs);
    std::printf(
        "  %2.0f fps, T %3u ms (T/I %.2f): %4.0f of %3d frames given to the engine, ideal %4.0f: "
        "%.0f%% (target at least 95%%); today's poll %.0f%%\n",
        point.fps, point.transformMs, point.transformMs / intervalMs, handed[i], frames, ideal,
        100.0 * handed[i] / ideal, 100.0 * todays[i] / ideal);
  }
}

// The SDK's SyncOperation calls for each processed frame of a stream of `width` x `height`
// at 30 frames a second with the selection's effects, median. A frame of these sizes takes
// the SDK well under a frame interval, so the frame handed over at one request has
// finished by the next: the calls between two requests are that frame's.
double MedianSyncsPerFrame(frames::testing::RunningFramePath& service,
                           const koexp_standin::StandinFaults& faults, uint32_t width,
                           uint32_t height) {
  constexpr int kFrames = 90;
  const auto interval = std::chrono::microseconds(33333);
  std::vector<double> perFrame;
  uint64_t processed = service.State().Counters.processing.processed.load();
  uint64_t syncs = faults.Calls("SyncOperation");
  auto next = Clock::now();
  for (int i = 0; i < kFrames + 10; ++i, next += interval) {
    std::this_thread::sleep_until(next);
    const uint64_t nowProcessed = service.State().Counters.processing.processed.load();
    const uint64_t nowSyncs = faults.Calls("SyncOperation");
    // The first frames of the geometry, with no estimate yet, are not the steady state.
    if (i >= 10 && nowProcessed == processed + 1) {
      perFrame.push_back(static_cast<double>(nowSyncs - syncs));
    }
    processed = nowProcessed;
    syncs = nowSyncs;
    Request(service, width, height, static_cast<uint8_t>(40 + i % 50));
  }
  return perFrame.empty() ? 0.0 : Median(perFrame);
}

struct SyncFigures {
  double at720 = 0, at1080 = 0;
};

SyncFigures SyncsPerFrame(frames::testing::RunningFramePath& service,
                          const koexp_standin::StandinFaults& faults) {
  return {MedianSyncsPerFrame(service, faults, 1280, 720),
          MedianSyncsPerFrame(service, faults, 1920, 1080)};
}

void SlowSdk(frames::testing::RunningFramePath& service, koexp_standin::StandinFaults& faults) {
  faults.SetFrameDelayMs(100);
  constexpr int kFrames = 90;
  const auto interval = std::chrono::microseconds(33333);
  int answered = 0;
  std::vector<double> times;
  const auto first = Clock::now();
  auto next = first;
  for (int i = 0; i < kFrames; ++i) {
    std::this_thread::sleep_until(next);
    const auto begin = Clock::now();
    if (Request(service, 640, 480, static_cast<uint8_t>(40 + i % 50))) ++answered;
    times.push_back(Microseconds(Clock::now() - begin));
    next += interval;
  }
  const double took = Microseconds(Clock::now() - first) / 1000.0;
  std::printf(
      "SDK slowed to 10 frames a second, DMFT at 30: %d of %d answered, worst round trip %.1f ms;"
      " %.0f ms for %.0f ms of frames\n",
      answered, kFrames, *std::max_element(times.begin(), times.end()) / 1000.0, took,
      kFrames * 33.333);
  faults.SetFrameDelayMs(0);
}

}  // namespace

int main() {
  koexp_standin::StandinFaults faults;
  std::vector<double> shares, todaysShares;
  SyncFigures syncs, todaysSyncs;
  {
    frames::testing::RunningFramePath service(0x1);
    if (!service.Running()) {
      std::printf("frame_path_bench: the frame path did not come up\n");
      return 1;
    }
    RoundTrip(service);
    LiveStateCost(service);
    shares = ProcessedShares(service, faults);
    SlowSdk(service, faults);
    syncs = SyncsPerFrame(service, faults);
  }
  {
    engine::TransformSettings todays;
    todays.sleepOnEstimate = false;
    frames::testing::RunningFramePath service(0x1, todays);
    if (!service.Running()) {
      std::printf("frame_path_bench: the frame path with today's poll did not come up\n");
      return 1;
    }
    todaysShares = ProcessedShares(service, faults);
    todaysSyncs = SyncsPerFrame(service, faults);
  }
  PrintShares(shares, todaysShares);
  std::printf(
      "SyncOperation calls per processed frame, blur at 30 fps (median): 1280x720 %.0f, 1920x1080 "
      "%.0f (target at most 20); today's poll %.0f and %.0f\n",
      syncs.at720, syncs.at1080, todaysSyncs.at720, todaysSyncs.at1080);
  return 0;
}
