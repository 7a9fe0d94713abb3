// The payloads that SetConfig carries for each effect, as the SDK reads them: fixed-width
// fields, natural alignment, explicit padding, every size and offset pinned below. Bytes
// not named here are zero in every payload the service sends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sdk/koexpvima.h"

// KoExpVimaConfig::type of each effect.
inline constexpr uint32_t kKoConfigSegmentation = 1;
inline constexpr uint32_t kKoConfigAutoFraming = 2;
inline constexpr uint32_t kKoConfigFaceBeauty = 3;
inline constexpr uint32_t kKoConfigLightingAdjustment = 6;

// Segmentation (type 1): background blur or replacement.
struct KoSegmentationPayload {
  uint8_t enable;  // 1 on, 0 off
  uint8_t padding0[3];
  int32_t mode;
  int32_t effect;  // 2 blur, 3 background image
  uint32_t padding1;
  const KoExpVimaImage* backgroundImage;  // the wallpaper for effect 3, else null
  // Bits 0-7 the blur strength, bits 12-19 the extra slider value; the others 0.
  uint32_t packedWord;
  uint8_t reserved[20];
};
static_assert(sizeof(KoSegmentationPayload) == 48);
static_assert(alignof(KoSegmentationPayload) == 8);
static_assert(offsetof(KoSegmentationPayload, enable) == 0);
static_assert(offsetof(KoSegmentationPayload, padding0) == 1);
static_assert(offsetof(KoSegmentationPayload, mode) == 4);
static_assert(offsetof(KoSegmentationPayload, effect) == 8);
static_assert(offsetof(KoSegmentationPayload, padding1) == 12);
static_assert(offsetof(KoSegmentationPayload, backgroundImage) == 16);
static_assert(offsetof(KoSegmentationPayload, packedWord) == 24);
static_assert(offsetof(KoSegmentationPayload, reserved) == 28);

// Auto framing (type 2).
struct KoAutoFramingPayload {
  uint8_t enable;
  uint8_t padding0[3];
  int32_t type;
  double scale;  // 0.0 unless the type is 1
  int32_t rooms;
  uint8_t reserved[12];
};
static_assert(sizeof(KoAutoFramingPayload) == 32);
static_assert(alignof(KoAutoFramingPayload) == 8);
static_assert(offsetof(KoAutoFramingPayload, enable) == 0);
static_assert(offsetof(KoAutoFramingPayload, padding0) == 1);
static_assert(offsetof(KoAutoFramingPayload, type) == 4);
static_assert(offsetof(KoAutoFramingPayload, scale) == 8);
static_assert(offsetof(KoAutoFramingPayload, rooms) == 16);
static_assert(offsetof(KoAutoFramingPayload, reserved) == 20);

// One landmark of the face beauty configuration.
struct KoLandmarkPoint {
  uint8_t face;   // 0-3
  uint8_t index;  // 0-39 within the face
  uint8_t padding0[2];
  float x;
  float y;
};
static_assert(sizeof(KoLandmarkPoint) == 12);
static_assert(alignof(KoLandmarkPoint) == 4);
static_assert(offsetof(KoLandmarkPoint, face) == 0);
static_assert(offsetof(KoLandmarkPoint, index) == 1);
static_assert(offsetof(KoLandmarkPoint, padding0) == 2);
static_assert(offsetof(KoLandmarkPoint, x) == 4);
static_assert(offsetof(KoLandmarkPoint, y) == 8);

inline constexpr uint8_t kKoLandmarkFaces = 4;
inline constexpr uint8_t kKoLandmarkPointsPerFace = 40;
inline constexpr size_t kKoLandmarkPoints = size_t{kKoLandmarkFaces} * kKoLandmarkPointsPerFace;
static_assert(kKoLandmarkPoints * sizeof(KoLandmarkPoint) == 1920);

// One face beauty parameter: its id and value. The landmarks entry (id 17) uses the rest:
// its value is the point count, `points` the point buffer, then the face count and the
// points per face; every other entry leaves them zero.
struct KoFaceBeautyEntry {
  int32_t id;
  int32_t value;
  const KoLandmarkPoint* points;
  uint8_t faceCount;
  uint8_t pointsPerFace;
  uint8_t padding0[6];
};
static_assert(sizeof(KoFaceBeautyEntry) == 24);
static_assert(alignof(KoFaceBeautyEntry) == 8);
static_assert(offsetof(KoFaceBeautyEntry, id) == 0);
static_assert(offsetof(KoFaceBeautyEntry, value) == 4);
static_assert(offsetof(KoFaceBeautyEntry, points) == 8);
static_assert(offsetof(KoFaceBeautyEntry, faceCount) == 16);
static_assert(offsetof(KoFaceBeautyEntry, pointsPerFace) == 17);
static_assert(offsetof(KoFaceBeautyEntry, padding0) == 18);

inline constexpr size_t kKoFaceBeautyEntries = 18;
inline constexpr int32_t kKoFaceBeautyColourId = 10;
inline constexpr int32_t kKoFaceBeautyLandmarksId = 17;
static_assert(kKoFaceBeautyEntries * sizeof(KoFaceBeautyEntry) == 432);

// Face beauty (type 3): the parameter array and its size in bytes.
struct KoFaceBeautyPayload {
  const KoFaceBeautyEntry* parameters;
  uint64_t parametersSize;  // 432
};
static_assert(sizeof(KoFaceBeautyPayload) == 16);
static_assert(alignof(KoFaceBeautyPayload) == 8);
static_assert(offsetof(KoFaceBeautyPayload, parameters) == 0);
static_assert(offsetof(KoFaceBeautyPayload, parametersSize) == 8);

// Lighting adjustment (type 6).
struct KoLightingAdjustmentPayload {
  uint8_t enable;  // always 0
  uint8_t padding0[3];
  int32_t manual;  // 1 in manual mode, else 0
  uint32_t level;  // manual mode: the level's low 8 bits, else 0
  uint8_t reserved[32];
};
static_assert(sizeof(KoLightingAdjustmentPayload) == 44);
static_assert(alignof(KoLightingAdjustmentPayload) == 4);
static_assert(offsetof(KoLightingAdjustmentPayload, enable) == 0);
static_assert(offsetof(KoLightingAdjustmentPayload, padding0) == 1);
static_assert(offsetof(KoLightingAdjustmentPayload, manual) == 4);
static_assert(offsetof(KoLightingAdjustmentPayload, level) == 8);
static_assert(offsetof(KoLightingAdjustmentPayload, reserved) == 12);
