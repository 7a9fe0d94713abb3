// The frame-metrics operations as the tuning session uses them. The shipped form calls
// FramewatchAPI.dll; tests put a fake in its place. Two operations may raise, as the
// library's own do.
#pragma once

#include <cstdint>

#include "tuning/fw_status.h"
#include "tuning/telemetry_records.h"

namespace gearbox {

class FrameMetrics {
 public:
  virtual ~FrameMetrics() = default;
  virtual FW_STATUS Initialize() = 0;
  virtual FW_STATUS SetGpuTelemetryPeriod(uint32_t periodMs) = 0;
  virtual FW_STATUS StartStream(uint32_t processId) = 0;
  virtual FW_STATUS GetCpuName(char* buffer, uint32_t* size) = 0;
  virtual FW_STATUS SetMetricsOffset(double offset) = 0;
  virtual FW_STATUS GetFramesPerSecondData(uint32_t processId, FpsRecord* records, double windowMs,
                                           uint32_t* swapChainCount) = 0;
  virtual FW_STATUS GetGpuData(uint32_t processId, GpuRecord* record, double windowMs) = 0;
  virtual FW_STATUS StopStream(uint32_t processId) = 0;
  virtual FW_STATUS Shutdown() = 0;
};

}  // namespace gearbox
