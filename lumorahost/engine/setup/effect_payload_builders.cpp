// Filling the effect payloads from the effect parameters.
#include "engine/setup/effect_payload_builders.h"

namespace engine {

// The header's packed word works out like this: blur strength 5 and extra slider 3 give 5 | (3 <<
// 12) = 0x3005, and bits 8-11 stay 0.
KoSegmentationPayload SegmentationPayload(uint32_t isEnable,
                                          const config::EffectParameterSet& parameters,
                                          const KoExpVimaImage* background) {
  KoSegmentationPayload payload{};
  payload.enable = isEnable != 0 ? 1 : 0;
  payload.mode = parameters.bgModeSliderValue;
  payload.effect = parameters.bgEffectSliderValue;
  // Only the pointer is stored, so the caller keeps the record and its pixels alive for as long as
  // the SDK may read them.
  payload.backgroundImage = background;
  payload.packedWord = (static_cast<uint32_t>(parameters.bgBlurStrength) & 0xFFu) |
                       ((static_cast<uint32_t>(parameters.bgExtraSliderValue) & 0xFFu) << 12);
  return payload;
}

// The record borrows the pixels of the image, so it is built once the image sits where it will
// stay.
KoExpVimaImage BackgroundImageRecord(wallpaper::BgraImage& image) {
  KoExpVimaImage record{};
  record.data = image.pixels.data();
  record.format = kKoImageBgra;
  record.width = image.width;
  record.height = image.height;
  record.stride = image.width * 4;
  return record;
}

// Slider 25 gives 0.75, 50 gives 1.0, 75 gives 3.5 and 100 gives 6.0, so both branches meet at
// 1.0. The slider is not clamped here.
double AutoframeScale(int32_t type, int32_t slider) {
  if (type != 1) return 0.0;
  // Going through double keeps s / 50 from being an integer division.
  const double s = slider;
  return s < 50 ? s / 50 * 0.5 + 0.5 : (s - 50) / 50 * 5 + 1;
}

KoAutoFramingPayload AutoframePayload(uint32_t isEnable,
                                      const config::EffectParameterSet& parameters) {
  KoAutoFramingPayload payload{};
  payload.enable = isEnable != 0 ? 1 : 0;
  payload.type = parameters.autoframeSliderValue;
  payload.scale =
      AutoframeScale(parameters.autoframeSliderValue, parameters.autoframeScalingSliderValue);
  payload.rooms = parameters.enable_rooms;
  return payload;
}

// Values 9, 10 and 11 equal to 1, 2 and 3 give 0x010203; the top byte is always 0.
int32_t FaceBeautyColourWord(const config::FaceBeautyLevelSet& set) {
  const auto component = [&set](size_t value) {
    // Values count from 1 while the set is indexed from 0. The mask turns a component of 256 into
    // 0 and -1 into 0xFF, so none spills into its neighbour.
    return static_cast<uint32_t>(set[value - 1]) & 0xFFu;
  };
  return static_cast<int32_t>((component(9) << 16) | (component(10) << 8) | component(11));
}

FaceBeautyParameters FaceBeautyEntries(uint32_t isEnable,
                                       const config::EffectParameterSet& parameters,
                                       const KoLandmarkPoint* points) {
  FaceBeautyParameters entries{};
  // Each entry's id equals its index; id 16 gets nothing more and keeps the value 0.
  for (size_t id = 0; id < entries.size(); ++id) entries[id].id = static_cast<int32_t>(id);

  const config::FaceBeautyLevelSet& set = parameters.FaceBeautyCurrentSet;
  entries[0].value = isEnable != 0 ? parameters.fdfbMaxFaceCountValue : 0;
  entries[1].value = parameters.fdfbParam1Value;
  for (size_t value = 1; value <= 8; ++value) entries[value + 1].value = set[value - 1];
  entries[kKoFaceBeautyColourId].value = FaceBeautyColourWord(set);
  // Values 9 to 11 share the single colour entry, so from here value n lands on id n - 1, where
  // the loop above used n + 1.
  for (size_t value = 12; value <= 16; ++value) entries[value - 1].value = set[value - 1];

  KoFaceBeautyEntry& landmarks = entries[kKoFaceBeautyLandmarksId];
  landmarks.value = static_cast<int32_t>(kKoLandmarkPoints);
  landmarks.points = points;
  landmarks.faceCount = kKoLandmarkFaces;
  landmarks.pointsPerFace = kKoLandmarkPointsPerFace;
  return entries;
}

KoLightingAdjustmentPayload LightingPayload(const config::EffectParameterSet& parameters) {
  KoLightingAdjustmentPayload payload{};
  // Any non-zero auto mode slider leaves the payload all zero, so the level is dropped in that
  // case.
  if (parameters.laAutoModeSliderValue == 0) {
    payload.manual = 1;
    payload.level = static_cast<uint32_t>(parameters.lalevelSliderValue) & 0xFFu;
  }
  return payload;
}

}  // namespace engine
