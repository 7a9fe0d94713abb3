// The records FramewatchAPI.dll fills, with the fields callers read at fixed offsets, and
// the result codes it returns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace framewatch_standin {

using Status = uint32_t;

inline constexpr Status FW_STATUS_SUCCESS = 0;
inline constexpr Status FW_STATUS_NO_DATA = 2;
inline constexpr Status FW_STATUS_INVALID_SESSION = 5;
inline constexpr Status FW_STATUS_SESSION_ALREADY_EXISTS = 6;
inline constexpr Status FW_STATUS_SERVICE_NOT_INITIALIZED = 7;
inline constexpr Status FW_STATUS_INVALID_PID = 13;
inline constexpr Status FW_STATUS_PROCESS_NOT_EXIST = 16;
inline constexpr Status FW_STATUS_ERROR = 19;

// One swap chain's frame-rate figures.
struct FpsRecord {
  uint64_t swap_chain;   // index of the swap chain in the process's report
  uint32_t frame_count;  // presents in the window
  uint8_t reserved0[60];
  double fps_avg;
  uint8_t reserved1[32];
  double fps_low;
  uint8_t reserved2[8];
  uint8_t fps_valid;
  uint8_t reserved3[215];
};

struct GpuRecord {
  uint8_t reserved0[704];
  double gpu_utilization;  // percent
  uint32_t frame_count;    // presents in the window, every swap chain
  uint8_t reserved1[44];
  uint8_t gpu_valid;
  uint8_t reserved2[2263];
};

static_assert(sizeof(FpsRecord) == 344);
static_assert(offsetof(FpsRecord, fps_avg) == 72);
static_assert(offsetof(FpsRecord, fps_low) == 112);
static_assert(offsetof(FpsRecord, fps_valid) == 128);
static_assert(sizeof(GpuRecord) == 3024);
static_assert(offsetof(GpuRecord, gpu_utilization) == 704);
static_assert(offsetof(GpuRecord, gpu_valid) == 760);

}  // namespace framewatch_standin
