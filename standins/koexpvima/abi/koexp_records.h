// The records that cross KoExpVima's binary interface (x64 only): the opaque handles, a
// device's record, an image and the configuration header. Natural alignment with the
// padding spelt out; every size and offset is pinned, since the vendor's library and its
// callers each declare these records themselves and must agree to the byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

static_assert(sizeof(void*) == 8, "KoExpVima's binary interface exists for x64 only");

typedef struct KoExpDeviceOpaque* KoExpDevice;
typedef struct KoExpContextOpaque* KoExpContext;

inline constexpr int32_t kKoExpIntegratedGpu = 0;
inline constexpr size_t kKoExpDeviceNameSize = 128;

struct KoExpDeviceInfo {
  int32_t type;  // kKoExpIntegratedGpu, or anything else for a discrete or other device
  uint8_t padding0[4];
  char name[kKoExpDeviceNameSize];  // NUL-terminated only when shorter than the field
  uint8_t reserved[32];
};
static_assert(sizeof(KoExpDeviceInfo) == 168);
static_assert(offsetof(KoExpDeviceInfo, type) == 0);
static_assert(offsetof(KoExpDeviceInfo, padding0) == 4);
static_assert(offsetof(KoExpDeviceInfo, name) == 8);
static_assert(offsetof(KoExpDeviceInfo, reserved) == 136);

inline constexpr int32_t kKoExpFormatBgra = 1;  // 32-bit BGRA: background images only
inline constexpr int32_t kKoExpFormatNv12 = 5;  // luma plane, then interleaved U,V rows
inline constexpr int32_t kKoExpFormatYuy2 = 6;  // packed 4:2:2: Y0 U0 Y1 V0 per pixel pair

struct KoExpVimaImage {
  uint32_t flags;  // always 0
  uint8_t padding0[4];
  uint8_t* data;
  int32_t format;
  int32_t width;
  int32_t height;
  int32_t stride;  // bytes per row; of the luma plane for NV12
  uint8_t reserved[40];
};
static_assert(sizeof(KoExpVimaImage) == 72);
static_assert(offsetof(KoExpVimaImage, flags) == 0);
static_assert(offsetof(KoExpVimaImage, padding0) == 4);
static_assert(offsetof(KoExpVimaImage, data) == 8);
static_assert(offsetof(KoExpVimaImage, format) == 16);
static_assert(offsetof(KoExpVimaImage, width) == 20);
static_assert(offsetof(KoExpVimaImage, height) == 24);
static_assert(offsetof(KoExpVimaImage, stride) == 28);
static_assert(offsetof(KoExpVimaImage, reserved) == 32);

inline constexpr uint32_t kKoExpConfigSegmentation = 1;
inline constexpr uint32_t kKoExpConfigAutoFraming = 2;
inline constexpr uint32_t kKoExpConfigFaceBeauty = 3;
inline constexpr uint32_t kKoExpConfigLighting = 6;

struct KoExpVimaConfig {
  uint32_t type;  // one of kKoExpConfig...
  uint32_t reserved0;
  const void* payload;  // the type's payload record (koexp_payloads.h)
  uint32_t payloadSize;
  uint32_t reserved1;
};
static_assert(sizeof(KoExpVimaConfig) == 24);
static_assert(offsetof(KoExpVimaConfig, type) == 0);
static_assert(offsetof(KoExpVimaConfig, reserved0) == 4);
static_assert(offsetof(KoExpVimaConfig, payload) == 8);
static_assert(offsetof(KoExpVimaConfig, payloadSize) == 16);
static_assert(offsetof(KoExpVimaConfig, reserved1) == 20);
