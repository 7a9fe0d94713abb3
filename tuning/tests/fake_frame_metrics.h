// A fake frame-metrics API: scripted statuses and figures per sample, and a log of calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "frame_metrics.h"

namespace gearbox::testing {

struct FakeSample {
  FW_STATUS fpsStatus = 0;
  FW_STATUS gpuStatus = 0;
  double utilization = 99.0;
  bool gpuValid = true;
  uint32_t swapChains = 1;  // what the count is set to
};

class FakeFrameMetrics final : public FrameMetrics {
 public:
  FW_STATUS initializeStatus = 0;
  std::function<void()> initializeThrows;  // raises when set
  FW_STATUS telemetryStatus = 0;
  FW_STATUS startStatus = 0;
  bool startThrows = false;
  std::string cpuName = "Test CPU @ 3.0GHz";
  // Samples in order; once they run out the last one repeats.
  std::deque<FakeSample> samples{FakeSample{}};
  // Run after each GPU query (to press Ctrl-C in the middle of a sample, say).
  std::function<void(int sample)> afterGpuQuery;

  std::vector<std::string> calls;
  std::vector<uint32_t> countsOnEntry;
  int fpsQueries = 0;

  FW_STATUS Initialize() override;
  FW_STATUS SetGpuTelemetryPeriod(uint32_t periodMs) override;
  FW_STATUS StartStream(uint32_t processId) override;
  FW_STATUS GetCpuName(char* buffer, uint32_t* size) override;
  FW_STATUS SetMetricsOffset(double offset) override;
  FW_STATUS GetFramesPerSecondData(uint32_t processId, FpsRecord* records, double windowMs,
                                   uint32_t* swapChainCount) override;
  FW_STATUS GetGpuData(uint32_t processId, GpuRecord* record, double windowMs) override;
  FW_STATUS StopStream(uint32_t processId) override;
  FW_STATUS Shutdown() override;

 private:
  const FakeSample& Current() const;
};

}  // namespace gearbox::testing
