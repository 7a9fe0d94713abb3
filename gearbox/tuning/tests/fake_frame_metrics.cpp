// The fake frame-metrics API of the tuning tests.
#include "tuning/tests/fake_frame_metrics.h"

#include <algorithm>
#include <cstring>

namespace gearbox::testing {

// Plays the frame-metrics API from a script: calls are logged first, then answered from the
// statuses and samples the test has set. The frame-rate query moves the script on, and the GPU
// query reads the sample it selected, so the two must run in that order. If onCall raises, the
// call is already in the logs but has had no other effect.
void FakeFrameMetrics::Record(const std::string& call) {
  calls.push_back(call);
  if (sharedLog != nullptr) sharedLog->push_back(call);
  if (onCall) onCall(call);
}

FW_STATUS FakeFrameMetrics::Initialize() {
  Record("fwInitialize");
  return initializeStatus;
}

FW_STATUS FakeFrameMetrics::SetGpuTelemetryPeriod(uint32_t periodMs) {
  Record("fwSetGPUTelemetryPeriod " + std::to_string(periodMs));
  return telemetryStatus;
}

FW_STATUS FakeFrameMetrics::StartStream(uint32_t processId) {
  Record("fwStartStream " + std::to_string(processId));
  return startStatus;
}

FW_STATUS FakeFrameMetrics::GetCpuName(char* buffer, uint32_t* size) {
  Record(std::string("fwGetCpuName ") + (buffer == nullptr ? "null " : "buffer ") +
         std::to_string(*size));
  // The size counts the terminator: the default name of 17 characters needs 18. A null or too
  // small buffer is left untouched, yet the call still succeeds and reports this size.
  const auto needed = cpuNameSize != 0 ? cpuNameSize : static_cast<uint32_t>(cpuName.size() + 1);
  if (buffer != nullptr && *size >= needed) {
    // The smaller size keeps the copy inside the name when cpuNameSize asks for more than it
    // holds.
    std::memcpy(buffer, cpuName.c_str(), std::min<size_t>(needed, cpuName.size() + 1));
  }
  *size = needed;
  return 0;
}

FW_STATUS FakeFrameMetrics::SetMetricsOffset(double) {
  Record("fwSetMetricsOffset");
  return 0;
}

const FakeSample& FakeFrameMetrics::Current() const {
  // Before the first frame-rate query this wraps to a huge index and selects the last sample. The
  // script must hold at least one.
  const size_t index = static_cast<size_t>(fpsQueries - 1);
  return index < samples.size() ? samples[index] : samples.back();
}

FW_STATUS FakeFrameMetrics::GetFramesPerSecondData(uint32_t, FpsRecord* records, double,
                                                   uint32_t* swapChainCount) {
  Record("fwGetFramesPerSecondData");
  // Counted before Current, which takes the first query as sample 0.
  ++fpsQueries;
  countsOnEntry.push_back(*swapChainCount);
  const FakeSample& sample = Current();
  if (sample.fpsStatus == 0) {
    // As the API may: every record the count on entry allows is written.
    for (uint32_t i = 0; i < *swapChainCount; ++i) {
      // Falls by one per record, 60 then 59, so a test can tell which swap chain was read.
      records[i].fps_avg = 60.0 - i;
      records[i].fps_low = 50.0;
      records[i].fps_valid = 1;
    }
  }
  *swapChainCount = sample.swapChains;
  return sample.fpsStatus;
}

FW_STATUS FakeFrameMetrics::GetGpuData(uint32_t, GpuRecord* record, double) {
  Record("fwGetGPUData");
  const FakeSample& sample = Current();
  // On a failing status the record keeps what the caller had in it.
  if (sample.gpuStatus == 0) {
    record->gpu_utilization = sample.utilization;
    record->gpu_valid = sample.gpuValid ? 1 : 0;
  }
  return sample.gpuStatus;
}

FW_STATUS FakeFrameMetrics::StopStream(uint32_t processId) {
  Record("fwStopStream " + std::to_string(processId));
  return 0;
}

FW_STATUS FakeFrameMetrics::Shutdown() {
  Record("fwShutdown");
  return 0;
}

}  // namespace gearbox::testing
