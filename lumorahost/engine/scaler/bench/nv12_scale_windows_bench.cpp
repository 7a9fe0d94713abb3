// The scaler's paths as the Windows build's compiler builds them, timed in this program's
// own process (under Wine here) beside the memory lower bound timed in the same run, on
// the transform's sizes. The Windows build has neither Google Benchmark nor libyuv: rounds
// of each way are interleaved by hand, each long enough for the clock, and each way's
// figure is the median of its rounds' times per frame (wall-clock time, the same clock for
// every way).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scaler/bench/scale_bench_cases.h"
#include "engine/scaler/nv12_literal_scaler.h"
#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/nv12_scaler_paths.h"

namespace {

using scaler_bench::Sizes;

constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.05;

struct Way {
  std::string label;
  ScalerPath path;
  bool lowerBound;
};

// Kept where the optimiser cannot drop the lower bound's reads.
volatile uint64_t lowerBoundSink = 0;

void RunOnce(const Way& way, scaler::ColumnPlanCache& plans, const Sizes& s,
             scaler_bench::Buffers& buffers) {
  if (way.lowerBound) {
    lowerBoundSink = lowerBoundSink + scaler_bench::LowerBoundTraffic(s, buffers.source.data(),
                                                                      buffers.destination.data());
  } else {
    ScaleNV12FrameOn(way.path, plans, buffers.source.data(), buffers.destination.data(),
                     s.sourceWidth, s.sourceHeight, s.destinationWidth, s.destinationHeight);
  }
}

// Seconds per frame over `frames` frames.
double TimeFrames(const Way& way, scaler::ColumnPlanCache& plans, const Sizes& s,
                  scaler_bench::Buffers& buffers, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) RunOnce(way, plans, s, buffers);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / frames;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Every path's frame must equal the literal form's before its time means anything.
bool PathsMatchLiteral(const Sizes& s) {
  const scaler_bench::Buffers buffers = scaler_bench::MakeBuffers(s);
  scaler::ColumnPlanCache plans;
  std::vector<uint8_t> expected = buffers.destination;
  ScaleNV12FrameLiteral(buffers.source.data(), expected.data(), s.sourceWidth, s.sourceHeight,
                        s.destinationWidth, s.destinationHeight);
  bool match = true;
  for (ScalerPath path : kAllScalerPaths) {
    std::vector<uint8_t> result = buffers.destination;
    if (!ScaleNV12FrameOn(path, plans, buffers.source.data(), result.data(), s.sourceWidth,
                          s.sourceHeight, s.destinationWidth, s.destinationHeight)) {
      continue;
    }
    if (result != expected) {
      std::fprintf(stderr, "nv12_scale_windows_bench: %s differs from the literal form on %s\n",
                   ScalerPathName(path), s.Name().c_str());
      match = false;
    }
  }
  return match;
}

}  // namespace

int main() {
  bool match = true;
  for (const Sizes& s : scaler_bench::kSizes) match = PathsMatchLiteral(s) && match;
  if (!match) return 1;

  std::vector<Way> ways;
  for (ScalerPath path : kAllScalerPaths) {
    if (!ScalerPathAvailable(path)) continue;
    std::string label = ScalerPathName(path);
    if (path == DispatchedScalerPath()) label += " (dispatched)";
    ways.push_back({label, path, false});
  }
  ways.push_back({"lower bound", ScalerPath::kPortable, true});

  std::printf(
      "Median time per frame of the scaler as this build's compiler built it, and its\n"
      "ratio to the lower bound's median from the same run\n");
  for (const Sizes& s : scaler_bench::kSizes) {
    scaler_bench::Buffers buffers = scaler_bench::MakeBuffers(s);
    scaler::ColumnPlanCache plans;
    // Enough frames for a round of about kRoundSeconds, from one timed frame of each way
    // (the first also builds the column plans).
    std::vector<int> frames;
    for (const Way& way : ways) {
      RunOnce(way, plans, s, buffers);
      const double once = TimeFrames(way, plans, s, buffers, 3);
      frames.push_back(std::max(1, static_cast<int>(kRoundSeconds / std::max(once, 1e-9))));
    }
    std::vector<std::vector<double>> times(ways.size());
    for (int round = 0; round < kRounds; ++round) {
      // Each round starts with another way, so that a burst of load from the shared machine
      // spreads over every way.
      for (size_t n = 0; n < ways.size(); ++n) {
        const size_t w = (n + static_cast<size_t>(round)) % ways.size();
        times[w].push_back(TimeFrames(ways[w], plans, s, buffers, frames[w]));
      }
    }
    const double bound = Median(times.back()) * 1e6;
    std::printf("%dx%d -> %dx%d: lower bound %.1f us\n", s.sourceWidth, s.sourceHeight,
                s.destinationWidth, s.destinationHeight, bound);
    for (size_t w = 0; w < ways.size(); ++w) {
      const double time = Median(times[w]) * 1e6;
      std::printf("  %-28s %9.1f us  %6.2f x lower bound\n", ways[w].label.c_str(), time,
                  time / bound);
    }
  }
  return 0;
}
