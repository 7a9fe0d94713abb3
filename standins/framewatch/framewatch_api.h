// The exports of FramewatchAPI.dll. Every window, offset and period is in milliseconds;
// two operations may raise, so none is declared noexcept.
#pragma once

#include <cstdint>

#include "fw_records.h"

#ifdef FRAMEWATCH_BUILDING_LIBRARY
#define FRAMEWATCH_API __declspec(dllexport)
#else
#define FRAMEWATCH_API __declspec(dllimport)
#endif

using FW_STATUS = uint32_t;

extern "C" {
FRAMEWATCH_API FW_STATUS fwInitialize();
FRAMEWATCH_API FW_STATUS fwSetGPUTelemetryPeriod(uint32_t periodMs);
FRAMEWATCH_API FW_STATUS fwStartStream(uint32_t processId);
FRAMEWATCH_API FW_STATUS fwGetCpuName(char* buffer, uint32_t* size);
FRAMEWATCH_API FW_STATUS fwSetMetricsOffset(double offset);
FRAMEWATCH_API FW_STATUS fwGetFramesPerSecondData(uint32_t processId, void* fpsRecords,
                                                  double windowMs, uint32_t* swapChainCount);
FRAMEWATCH_API FW_STATUS fwGetGPUData(uint32_t processId, void* gpuRecord, double windowMs);
FRAMEWATCH_API FW_STATUS fwStopStream(uint32_t processId);
FRAMEWATCH_API FW_STATUS fwShutdown();
}
