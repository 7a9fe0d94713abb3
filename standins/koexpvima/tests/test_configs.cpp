// Sound payloads of every configuration type.
#include "test_configs.h"

namespace koexp_standin::testing {

// Fills one valid payload for each configuration type and links the records by pointers into this
// object's own members. Config then wraps a chosen payload in a header that also points here, so
// the object must outlive each header it gives out. Tests may change a field between construction
// and sending.
TestConfigs::TestConfigs() {
  constexpr int32_t kWidth = 8;
  constexpr int32_t kHeight = 4;
  constexpr int32_t kStride = 40;
  // A row holds 8 pixels of 4 bytes, 32 in all, and 8 bytes of padding; four rows make 160 bytes.
  backgroundPixels.resize(static_cast<size_t>(kStride) * kHeight);
  for (size_t i = 0; i < backgroundPixels.size(); ++i) {
    // Steps of 5 modulo 256 do not repeat within 160 bytes, so each byte has its own value and a
    // misplaced read shows.
    backgroundPixels[i] = static_cast<uint8_t>(i * 5 + 1);
  }
  background.data = backgroundPixels.data();
  background.format = kKoExpFormatBgra;
  background.width = kWidth;
  background.height = kHeight;
  background.stride = kStride;

  segmentation.enable = 1;
  segmentation.mode = 1;
  segmentation.effect = kKoExpSegmentationBackgroundImage;
  segmentation.background = &background;
  segmentation.packed = 0x23u | (0x45u << 12);

  framing.enable = 1;
  framing.type = 1;
  framing.scale = 1.5;
  framing.rooms = 2;

  for (uint32_t i = 0; i < kKoExpLandmarkPoints; ++i) {
    // Points are stored face by face: the quotient gives the face and the remainder the point
    // within it, which starts again at 0 for each face.
    points[i].face = static_cast<uint8_t>(i / kKoExpLandmarkPointsPerFace);
    points[i].index = static_cast<uint8_t>(i % kKoExpLandmarkPointsPerFace);
    points[i].x = static_cast<float>(i) * 0.5f;
    points[i].y = static_cast<float>(i) * 0.25f;
  }
  // Stops before kKoExpLandmarkEntry, which is filled below through its landmarks member and not
  // as a setting.
  for (uint32_t id = 0; id < kKoExpLandmarkEntry; ++id) {
    entries[id].setting.id = static_cast<int32_t>(id);
    entries[id].setting.value = 50;
  }
  // These must come after the loop, which would otherwise set them back to 50.
  entries[0].setting.value = 2;            // max face count
  entries[1].setting.value = -7;           // a parameter of any value
  entries[10].setting.value = 0x00C08040;  // a colour
  entries[16].setting.value = 0;
  KoExpFaceLandmarks& landmarks = entries[kKoExpLandmarkEntry].landmarks;
  landmarks.id = static_cast<int32_t>(kKoExpLandmarkEntry);
  landmarks.pointCount = kKoExpLandmarkPoints;
  landmarks.points = points.data();
  landmarks.faceCount = kKoExpLandmarkFaces;
  landmarks.pointsPerFace = kKoExpLandmarkPointsPerFace;
  faceBeauty.entries = entries.data();
  // The size of the whole array in bytes, not the number of entries.
  faceBeauty.entriesSize = sizeof entries;

  lighting.enable = 1;
  lighting.mode = kKoExpLightingManual;
  lighting.level = 200;
}

KoExpVimaConfig TestConfigs::Config(uint32_t type) const {
  KoExpVimaConfig config{};
  config.type = type;
  switch (type) {
    case kKoExpConfigSegmentation:
      config.payload = &segmentation;
      config.payloadSize = sizeof segmentation;
      break;
    case kKoExpConfigAutoFraming:
      config.payload = &framing;
      config.payloadSize = sizeof framing;
      break;
    case kKoExpConfigFaceBeauty:
      config.payload = &faceBeauty;
      config.payloadSize = sizeof faceBeauty;
      break;
    case kKoExpConfigLighting:
      config.payload = &lighting;
      config.payloadSize = sizeof lighting;
      break;
    default:
      // An unknown type keeps its number but gets a real payload with a matching size, so a
      // refusal can be put down to the type and not to a null pointer.
      config.payload = &segmentation;
      config.payloadSize = sizeof segmentation;
      break;
  }
  return config;
}

}  // namespace koexp_standin::testing
