// The frame-metrics library's operations as gearbox imports them from FramewatchAPI.dll:
// C functions with undecorated names. fwInitialize and fwStartStream may raise.
#pragma once

#include <cstdint>

#include "tuning/fw_status.h"

extern "C" {

__declspec(dllimport) gearbox::FW_STATUS fwInitialize();
__declspec(dllimport) gearbox::FW_STATUS fwSetGPUTelemetryPeriod(uint32_t periodMs);
__declspec(dllimport) gearbox::FW_STATUS fwStartStream(uint32_t processId);
// `size` in characters including the terminating NUL; a null buffer with size 0 asks
// for the size needed.
__declspec(dllimport) gearbox::FW_STATUS fwGetCpuName(char* buffer, uint32_t* size);
__declspec(dllimport) gearbox::FW_STATUS fwSetMetricsOffset(double offset);
// Fills at most *swapChainCount records (the count on entry) and sets the count to the
// number of swap chains the process has.
__declspec(dllimport) gearbox::FW_STATUS
    fwGetFramesPerSecondData(uint32_t processId, void* fpsRecords, double windowMs,
                             uint32_t* swapChainCount);
__declspec(dllimport) gearbox::FW_STATUS
    fwGetGPUData(uint32_t processId, void* gpuRecord, double windowMs);
__declspec(dllimport) gearbox::FW_STATUS fwStopStream(uint32_t processId);
__declspec(dllimport) gearbox::FW_STATUS fwShutdown();

}  // extern "C"
