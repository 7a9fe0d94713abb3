// The payload of each configuration type, as KoExpVimaConfig::payload points to it, with
// every size and offset pinned.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "koexp_records.h"

// Describes the settings of four effects as plain data that a caller fills in and passes by
// pointer. Segmentation and face beauty reach further data through raw pointers: a background
// image, and an entry array whose last entry leads on to the landmark points. The gaps between
// fields are spelt out as padding, so the compiler inserts none, and the assertions stop the build
// if a field moves.
inline constexpr int32_t kKoExpSegmentationBlur = 2;
inline constexpr int32_t kKoExpSegmentationBackgroundImage = 3;

struct KoExpSegmentationPayload {
  uint8_t enable;  // 0 or 1
  uint8_t padding0[3];
  int32_t mode;    // 1 or 2
  int32_t effect;  // kKoExpSegmentationBlur or kKoExpSegmentationBackgroundImage
  // `effect` ends at byte 12, but the pointer that follows needs an 8-byte boundary.
  uint8_t padding1[4];
  const KoExpVimaImage* background;  // BGRA, needed when enabled with the background image
  // Blur strength 128 with an extra value of 5 is (5 << 12) | 128 = 20608.
  uint32_t packed;                   // bits 0-7 blur strength, 12-19 an extra value, the others 0
  uint8_t reserved[20];
};
static_assert(sizeof(KoExpSegmentationPayload) == 48);
static_assert(offsetof(KoExpSegmentationPayload, enable) == 0);
static_assert(offsetof(KoExpSegmentationPayload, padding0) == 1);
static_assert(offsetof(KoExpSegmentationPayload, mode) == 4);
static_assert(offsetof(KoExpSegmentationPayload, effect) == 8);
static_assert(offsetof(KoExpSegmentationPayload, padding1) == 12);
static_assert(offsetof(KoExpSegmentationPayload, background) == 16);
static_assert(offsetof(KoExpSegmentationPayload, packed) == 24);
static_assert(offsetof(KoExpSegmentationPayload, reserved) == 28);

struct KoExpAutoFramingPayload {
  uint8_t enable;  // 0 or 1
  uint8_t padding0[3];
  int32_t type;
  // The flag, its padding and `type` fill exactly 8 bytes, which gives the double its alignment.
  double scale;
  int32_t rooms;
  uint8_t reserved[12];
};
static_assert(sizeof(KoExpAutoFramingPayload) == 32);
static_assert(offsetof(KoExpAutoFramingPayload, enable) == 0);
static_assert(offsetof(KoExpAutoFramingPayload, padding0) == 1);
static_assert(offsetof(KoExpAutoFramingPayload, type) == 4);
static_assert(offsetof(KoExpAutoFramingPayload, scale) == 8);
static_assert(offsetof(KoExpAutoFramingPayload, rooms) == 16);
static_assert(offsetof(KoExpAutoFramingPayload, reserved) == 20);

// One of the 160 landmark points: point i belongs to face i / 40 with index i % 40.
struct KoExpLandmarkPoint {
  // Point 57 has face 1 and index 17.
  uint8_t face;
  uint8_t index;
  uint8_t unused[2];
  float x;
  float y;
};
static_assert(sizeof(KoExpLandmarkPoint) == 12);
static_assert(offsetof(KoExpLandmarkPoint, face) == 0);
static_assert(offsetof(KoExpLandmarkPoint, index) == 1);
static_assert(offsetof(KoExpLandmarkPoint, unused) == 2);
static_assert(offsetof(KoExpLandmarkPoint, x) == 4);
static_assert(offsetof(KoExpLandmarkPoint, y) == 8);

// Seventeen settings at positions 0 to 16, then the landmark entry at 17; adding a setting would
// move the landmarks and change the 432 bytes pinned below.
inline constexpr uint32_t kKoExpFaceBeautyEntries = 18;
inline constexpr uint32_t kKoExpLandmarkEntry = 17;
inline constexpr uint32_t kKoExpLandmarkFaces = 4;
inline constexpr uint32_t kKoExpLandmarkPointsPerFace = 40;
// The product is 160, so the point array takes 160 * 12 = 1920 bytes.
inline constexpr uint32_t kKoExpLandmarkPoints = kKoExpLandmarkFaces * kKoExpLandmarkPointsPerFace;

// Entries 0 to 16: id = the entry's position, and its value.
struct KoExpFaceBeautySetting {
  int32_t id;
  int32_t value;
  // Fills the record up to the 24 bytes of KoExpFaceLandmarks, so that both kinds of entry have
  // the same stride.
  uint8_t reserved[16];
};
static_assert(sizeof(KoExpFaceBeautySetting) == 24);
static_assert(offsetof(KoExpFaceBeautySetting, id) == 0);
static_assert(offsetof(KoExpFaceBeautySetting, value) == 4);
static_assert(offsetof(KoExpFaceBeautySetting, reserved) == 8);

// Entry 17: the landmark points.
struct KoExpFaceLandmarks {
  int32_t id;
  uint32_t pointCount;  // kKoExpLandmarkPoints
  const KoExpLandmarkPoint* points;
  // The two counts fit a byte each, but their product goes into the wider `pointCount`; the three
  // must agree.
  uint8_t faceCount;      // kKoExpLandmarkFaces
  uint8_t pointsPerFace;  // kKoExpLandmarkPointsPerFace
  uint8_t reserved[6];
};
static_assert(sizeof(KoExpFaceLandmarks) == 24);
static_assert(offsetof(KoExpFaceLandmarks, id) == 0);
static_assert(offsetof(KoExpFaceLandmarks, pointCount) == 4);
static_assert(offsetof(KoExpFaceLandmarks, points) == 8);
static_assert(offsetof(KoExpFaceLandmarks, faceCount) == 16);
static_assert(offsetof(KoExpFaceLandmarks, pointsPerFace) == 17);
static_assert(offsetof(KoExpFaceLandmarks, reserved) == 18);

// Nothing inside the union tells which member is in use: the entry's position decides. Both
// members start with `id` and take 24 bytes, so entry i lies at byte i * 24 and the landmarks at
// 408.
union KoExpFaceBeautyEntry {
  KoExpFaceBeautySetting setting;
  KoExpFaceLandmarks landmarks;
};
static_assert(sizeof(KoExpFaceBeautyEntry) == 24);
static_assert(sizeof(KoExpFaceBeautyEntry) * kKoExpFaceBeautyEntries == 432);

struct KoExpFaceBeautyPayload {
  const KoExpFaceBeautyEntry* entries;  // kKoExpFaceBeautyEntries of them
  // Counts bytes rather than entries: 18 * 24.
  uint64_t entriesSize;                 // in bytes: 432
};
static_assert(sizeof(KoExpFaceBeautyPayload) == 16);
static_assert(offsetof(KoExpFaceBeautyPayload, entries) == 0);
static_assert(offsetof(KoExpFaceBeautyPayload, entriesSize) == 8);

inline constexpr int32_t kKoExpLightingManual = 1;

struct KoExpLightingPayload {
  uint8_t enable;  // 0 or 1
  uint8_t padding0[3];
  int32_t mode;   // kKoExpLightingManual, or 0
  // A value of 300 carries 44 in those bits.
  int32_t level;  // in the low 8 bits
  // No field here needs more than 4-byte alignment, so the size stays 44 and is not rounded up to
  // 48.
  uint8_t reserved[32];
};
static_assert(sizeof(KoExpLightingPayload) == 44);
static_assert(offsetof(KoExpLightingPayload, enable) == 0);
static_assert(offsetof(KoExpLightingPayload, padding0) == 1);
static_assert(offsetof(KoExpLightingPayload, mode) == 4);
static_assert(offsetof(KoExpLightingPayload, level) == 8);
static_assert(offsetof(KoExpLightingPayload, reserved) == 12);
