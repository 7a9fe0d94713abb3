// A fake frame-metrics API: scripted statuses and figures per sample, and a log of calls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tuning/frame_metrics.h"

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
  FW_STATUS telemetryStatus = 0;
  FW_STATUS startStatus = 0;
  std::string cpuName = "Test CPU @ 3.0GHz";
  uint32_t cpuNameSize = 0;  // when not 0, the size the library asks for instead
  // Samples in order; once they run out the last one repeats.
  std::deque<FakeSample> samples{FakeSample{}};

  // Called with each call as it is logged, before it does anything: a test raises from
  // the library here, or learns how far the session got.
  std::function<void(const std::string& call)> onCall;
  // When set, every call is logged here too, beside the framework library's calls.
  std::vector<std::string>* sharedLog = nullptr;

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
  void Record(const std::string& call);
  const FakeSample& Current() const;
};

}  // namespace gearbox::testing
