// The cost of one controller step: read PrefMax, classify, decide, set PrefMax, with a
// platform whose commands do nothing. The target is under 1000 ns a step.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <streambuf>

#include "power/nexa_records.h"
#include "tuning/power_sharing.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox {
namespace {

// A platform that answers every command at once: gets read 5000, sets are taken.
uint32_t InstantCommand(NexaSessionHandle, NexaArg*, NexaArg*, NexaArg* output) {
  if (output != nullptr) {
    const uint32_t prefMax = 5000;
    std::memcpy(output->data, &prefMax, sizeof prefMax);
  }
  return 0;
}

class SteadyClock final : public TuningClock {
 public:
  uint32_t TickCount() override { return 0; }
  bool LocalTime(std::tm&) override { return false; }
};

// Standard output goes nowhere while it lives: the controller prints its start tick when it
// is made, as a session shows it, and the benchmark's clock always says 0, once for every
// run of the benchmark function.
class DiscardedStandardOutput {
 public:
  DiscardedStandardOutput() : saved_(std::cout.rdbuf(&discard_)) {}
  ~DiscardedStandardOutput() { std::cout.rdbuf(saved_); }
  DiscardedStandardOutput(const DiscardedStandardOutput&) = delete;
  DiscardedStandardOutput& operator=(const DiscardedStandardOutput&) = delete;

 private:
  struct Discard final : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
  };
  Discard discard_;
  std::streambuf* saved_;
};

void BM_ControllerStep(benchmark::State& state) {
  NexaInterface platform{};
  platform.ExecuteCommand = &InstantCommand;
  TuningConfig config;
  config.pref_max_upper = 10000;
  config.pref_max_lower = 2350;
  config.up_step = 196;
  config.down_step = 196;
  TuningState.SelectedConfig = &config;
  SteadyClock clock;
  std::optional<PowerSharing> controller;
  {
    const DiscardedStandardOutput quiet;
    controller.emplace(platform, clock);
  }
  PowerSharing& powerSharing = *controller;
  powerSharing.LoadConfig();

  GpuRecord gpu{};
  gpu.gpu_valid = 1;
  FpsRecord fps{};
  const double utilizations[] = {99.0, 96.0, 91.0, 82.0, 95.0, 70.0};
  size_t next = 0;
  for (auto _ : state) {
    gpu.gpu_utilization = utilizations[next];
    next = (next + 1) % std::size(utilizations);
    benchmark::DoNotOptimize(powerSharing.action(42, gpu, &fps, "0"));
  }
  state.counters["target_ns"] = 1000;
  TuningState.SelectedConfig = nullptr;
}
BENCHMARK(BM_ControllerStep);

}  // namespace

}  // namespace gearbox

BENCHMARK_MAIN();
