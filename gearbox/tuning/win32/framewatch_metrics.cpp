// Forwards the session's frame-metrics calls to FramewatchAPI.dll.
#include "tuning/win32/framewatch_metrics.h"

#include "tuning/win32/framewatch_api.h"

namespace gearbox {
namespace {

// Adapts the session's metrics interface to the C functions of the DLL. It holds no state:
// arguments go through unchanged and the library's status comes straight back, so the order of
// calls and the handling of failures rest with the caller.
class Framewatch final : public FrameMetrics {
 public:
  FW_STATUS Initialize() override { return fwInitialize(); }
  FW_STATUS SetGpuTelemetryPeriod(uint32_t periodMs) override {
    return fwSetGPUTelemetryPeriod(periodMs);
  }
  FW_STATUS StartStream(uint32_t processId) override { return fwStartStream(processId); }
  FW_STATUS GetCpuName(char* buffer, uint32_t* size) override { return fwGetCpuName(buffer, size); }
  FW_STATUS SetMetricsOffset(double offset) override { return fwSetMetricsOffset(offset); }
  FW_STATUS GetFramesPerSecondData(uint32_t processId, FpsRecord* records, double windowMs,
                                   uint32_t* swapChainCount) override {
    // The typed array becomes a void pointer here, so the compiler cannot check FpsRecord's layout
    // against what the library writes.
    return fwGetFramesPerSecondData(processId, records, windowMs, swapChainCount);
  }
  FW_STATUS GetGpuData(uint32_t processId, GpuRecord* record, double windowMs) override {
    return fwGetGPUData(processId, record, windowMs);
  }
  FW_STATUS StopStream(uint32_t processId) override { return fwStopStream(processId); }
  FW_STATUS Shutdown() override { return fwShutdown(); }
};

}  // namespace

FrameMetrics& FramewatchMetrics() {
  // Built on the first call and kept until the process exits, so callers may hold the reference.
  static Framewatch metrics;
  return metrics;
}

}  // namespace gearbox
