// The two records the frame-metrics API fills for gearbox: one frame-rate record per swap
// chain and the GPU record. gearbox reads only the named fields; every other byte is the
// API's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gearbox {

#pragma pack(push, 1)

struct FpsRecord {
  uint8_t reserved0[72];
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
  uint8_t reserved1[48];
  uint8_t gpu_valid;
  uint8_t reserved2[2263];
};

#pragma pack(pop)

static_assert(sizeof(FpsRecord) == 344);
static_assert(offsetof(FpsRecord, fps_avg) == 72);
static_assert(offsetof(FpsRecord, fps_low) == 112);
static_assert(offsetof(FpsRecord, fps_valid) == 128);
static_assert(sizeof(GpuRecord) == 3024);
static_assert(offsetof(GpuRecord, gpu_utilization) == 704);
static_assert(offsetof(GpuRecord, gpu_valid) == 760);

}  // namespace gearbox
