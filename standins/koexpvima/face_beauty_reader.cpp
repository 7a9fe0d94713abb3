// The face beauty payload: 17 settings and the landmark entry, whose points are copied.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "config_reader.h"
#include "zero_bytes.h"

namespace koexp_standin {
namespace {

constexpr int32_t kMaxFaceCount = static_cast<int32_t>(kKoExpLandmarkFaces);
constexpr int32_t kColourEntry = 10;
constexpr int32_t kZeroEntry = 16;

bool IsSoundValue(int32_t id, int32_t value) {
  switch (id) {
    case 0:  // max face count, 0 = face beauty off
      return value >= 0 && value <= kMaxFaceCount;
    case 1:  // a parameter of any value
      return true;
    case kColourEntry:  // three 8-bit components
      return (static_cast<uint32_t>(value) & 0xFF000000u) == 0;
    case kZeroEntry:
      return value == 0;
    default:  // strengths
      return value >= 1 && value <= 100;
  }
}

bool IsSoundLandmarks(const KoExpFaceLandmarks& landmarks) {
  return landmarks.id == static_cast<int32_t>(kKoExpLandmarkEntry) &&
         landmarks.pointCount == kKoExpLandmarkPoints && landmarks.points != nullptr &&
         landmarks.faceCount == kKoExpLandmarkFaces &&
         landmarks.pointsPerFace == kKoExpLandmarkPointsPerFace && AllZero(landmarks.reserved);
}

bool IsSoundPoint(const KoExpLandmarkPoint& point, uint32_t i) {
  return point.face == i / kKoExpLandmarkPointsPerFace &&
         point.index == i % kKoExpLandmarkPointsPerFace && std::isfinite(point.x) &&
         std::isfinite(point.y);
}

}  // namespace

std::optional<FaceBeautySettings> ReadFaceBeauty(const void* payload) {
  KoExpFaceBeautyPayload fields;
  std::memcpy(&fields, payload, sizeof fields);
  if (fields.entries == nullptr ||
      fields.entriesSize != sizeof(KoExpFaceBeautyEntry) * kKoExpFaceBeautyEntries) {
    return std::nullopt;
  }
  const auto* entries = reinterpret_cast<const uint8_t*>(fields.entries);
  FaceBeautySettings settings;
  for (size_t id = 0; id < kFaceBeautyValues; ++id) {
    KoExpFaceBeautySetting setting;
    std::memcpy(&setting, entries + id * sizeof(KoExpFaceBeautyEntry), sizeof setting);
    if (setting.id != static_cast<int32_t>(id) || !AllZero(setting.reserved) ||
        !IsSoundValue(setting.id, setting.value)) {
      return std::nullopt;
    }
    settings.values[id] = setting.value;
  }
  KoExpFaceLandmarks landmarks;
  std::memcpy(&landmarks, entries + kKoExpLandmarkEntry * sizeof(KoExpFaceBeautyEntry),
              sizeof landmarks);
  if (!IsSoundLandmarks(landmarks)) return std::nullopt;
  std::memcpy(settings.points.data(), landmarks.points, sizeof settings.points);
  // A buffer left all zero says that no landmarks were given (the caller had no landmark
  // file); any other must number its points as faces of 40.
  const bool noLandmarks = std::all_of(
      settings.points.begin(), settings.points.end(), [](const KoExpLandmarkPoint& point) {
        return point.face == 0 && point.index == 0 && point.x == 0.0f && point.y == 0.0f;
      });
  for (uint32_t i = 0; i < kKoExpLandmarkPoints && !noLandmarks; ++i) {
    if (!IsSoundPoint(settings.points[i], i)) return std::nullopt;
  }
  return settings;
}

}  // namespace koexp_standin
