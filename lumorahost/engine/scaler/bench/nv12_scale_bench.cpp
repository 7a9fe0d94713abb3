// The scaler's paths against libyuv's nearest-neighbour NV12 scaling and against a memory
// lower bound, in one process, on the transform's sizes. Each benchmark runs in
// interleaved repetitions; the summary at the end gives each path's median CPU time and
// its ratios to libyuv's and to the lower bound's medians from the same run.
#include <benchmark/benchmark.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/scaler/bench/scale_bench_cases.h"
#include "engine/scaler/nv12_literal_scaler.h"
#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/nv12_scaler_paths.h"

namespace {

using scaler_bench::Buffers;
using scaler_bench::kSizes;
using scaler_bench::MakeBuffers;
using scaler_bench::Sizes;

// One scaling of a frame by one of the compared ways; the scaler's paths take their column
// plans from the benchmark's cache.
using Way = void (*)(scaler::ColumnPlanCache& plans, const Sizes& s, const uint8_t* source,
                     uint8_t* destination);

void Literal(scaler::ColumnPlanCache&, const Sizes& s, const uint8_t* source,
             uint8_t* destination) {
  ScaleNV12FrameLiteral(source, destination, s.sourceWidth, s.sourceHeight, s.destinationWidth,
                        s.destinationHeight);
}

template <ScalerPath path>
void OnPath(scaler::ColumnPlanCache& plans, const Sizes& s, const uint8_t* source,
            uint8_t* destination) {
  ScaleNV12FrameOn(path, plans, source, destination, s.sourceWidth, s.sourceHeight,
                   s.destinationWidth, s.destinationHeight);
}

void Libyuv(scaler::ColumnPlanCache&, const Sizes& s, const uint8_t* source, uint8_t* destination) {
  const uint8_t* sourceChroma = source + static_cast<size_t>(s.sourceWidth) * s.sourceHeight;
  uint8_t* destinationChroma =
      destination + static_cast<size_t>(s.destinationWidth) * s.destinationHeight;
  libyuv::NV12Scale(source, s.sourceWidth, sourceChroma, s.sourceWidth, s.sourceWidth,
                    s.sourceHeight, destination, s.destinationWidth, destinationChroma,
                    s.destinationWidth, s.destinationWidth, s.destinationHeight,
                    libyuv::kFilterNone);
}

void LowerBound(scaler::ColumnPlanCache&, const Sizes& s, const uint8_t* source,
                uint8_t* destination) {
  benchmark::DoNotOptimize(scaler_bench::LowerBoundTraffic(s, source, destination));
}

struct Contender {
  std::string key;    // in the benchmark's name
  std::string label;  // in the summary
  Way way;
};

std::vector<Contender> Contenders() {
  std::vector<Contender> contenders{{"literal", "literal", &Literal}};
  const std::map<ScalerPath, Way> paths{{ScalerPath::kPortable, &OnPath<ScalerPath::kPortable>},
                                        {ScalerPath::kSsse3, &OnPath<ScalerPath::kSsse3>},
                                        {ScalerPath::kAvx2, &OnPath<ScalerPath::kAvx2>}};
  for (ScalerPath path : kAllScalerPaths) {
    if (!ScalerPathAvailable(path)) continue;
    std::string label = ScalerPathName(path);
    if (path == DispatchedScalerPath()) label += " (dispatched)";
    // The Windows build's path as MinGW builds it is timed under Wine (bench_wine.sh).
    if (path == ScalerPath::kSsse3) label += " (clang's build)";
    contenders.push_back({ScalerPathName(path), label, paths.at(path)});
  }
  contenders.push_back({"libyuv", "libyuv", &Libyuv});
  contenders.push_back({"lower_bound", "lower bound", &LowerBound});
  return contenders;
}

// Every path's frame must equal the literal form's before its time means anything.
bool PathsMatchLiteral(const Sizes& s) {
  const Buffers buffers = MakeBuffers(s);
  scaler::ColumnPlanCache plans;
  std::vector<uint8_t> expected = buffers.destination;
  Literal(plans, s, buffers.source.data(), expected.data());
  bool match = true;
  for (ScalerPath path : kAllScalerPaths) {
    if (!ScalerPathAvailable(path)) continue;
    std::vector<uint8_t> result = buffers.destination;
    ScaleNV12FrameOn(path, plans, buffers.source.data(), result.data(), s.sourceWidth,
                     s.sourceHeight, s.destinationWidth, s.destinationHeight);
    if (result != expected) {
      std::fprintf(stderr, "nv12_scale_bench: %s differs from the literal form on %s\n",
                   ScalerPathName(path), s.Name().c_str());
      match = false;
    }
  }
  return match;
}

std::string BenchmarkName(const Sizes& s, const Contender& c) {
  return "BM_NV12Scale_" + s.Name() + "_" + c.key;
}

// Shows the median of each benchmark's repetitions on the console (uncoloured) and keeps every
// repetition's CPU time (microseconds per frame) for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text, as scripts read it.
  MedianReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> medians;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
      } else if (run.aggregate_name == "median") {
        medians.push_back(run);
      }
    }
    if (!medians.empty()) ConsoleReporter::ReportRuns(medians);
  }

  double Median(const std::string& name) const {
    const auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

void PrintSummary(const MedianReporter& reporter, const std::vector<Contender>& contenders) {
  std::printf("\nMedian CPU time per frame, and its ratios to libyuv's and to the lower bound's\n");
  for (const Sizes& s : kSizes) {
    const double libyuv = reporter.Median(BenchmarkName(s, contenders[contenders.size() - 2]));
    const double bound = reporter.Median(BenchmarkName(s, contenders.back()));
    if (libyuv <= 0 || bound <= 0) continue;  // filtered out
    std::printf("%dx%d -> %dx%d: libyuv %.1f us, lower bound %.1f us\n", s.sourceWidth,
                s.sourceHeight, s.destinationWidth, s.destinationHeight, libyuv, bound);
    for (const Contender& c : contenders) {
      const double time = reporter.Median(BenchmarkName(s, c));
      if (time <= 0) continue;
      std::printf("  %-28s %9.1f us  %6.2f x libyuv  %6.2f x lower bound\n", c.label.c_str(), time,
                  time / libyuv, time / bound);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults that a command line can override: interleaved repetitions, so that a burst of
  // load from the shared machine spreads over every contender.
  std::vector<char*> arguments{argv[0]};
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string minTime = "--benchmark_min_time=0.2";
  arguments.insert(arguments.end(), {repetitions.data(), interleave.data(), minTime.data()});
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  bool match = true;
  for (const Sizes& s : kSizes) match = PathsMatchLiteral(s) && match;
  if (!match) return 1;

  const std::vector<Contender> contenders = Contenders();
  for (const Sizes& s : kSizes) {
    for (const Contender& c : contenders) {
      benchmark::RegisterBenchmark(BenchmarkName(s, c).c_str(), [s, way = c.way](
                                                                    benchmark::State& state) {
        Buffers buffers = MakeBuffers(s);
        scaler::ColumnPlanCache plans;
        for (auto _ : state) {
          way(plans, s, buffers.source.data(), buffers.destination.data());
          benchmark::ClobberMemory();
        }
      })->Unit(benchmark::kMicrosecond);
    }
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, contenders);
  benchmark::Shutdown();
  return 0;
}
