// The payload of each effect's configuration, built from the effect parameters. Every
// payload starts zero-filled; only the fields named here are set.
#pragma once

#include <array>
#include <cstdint>

#include "engine/config/effect_parameters.h"
#include "engine/sdk/effect_payloads.h"
#include "engine/wallpaper/bgra_image.h"

namespace engine {

using FaceBeautyParameters = std::array<KoFaceBeautyEntry, kKoFaceBeautyEntries>;

// The header that SetConfig takes with the payload at `payload`.
template <typename Payload>
KoExpVimaConfig ConfigHeader(uint32_t type, const Payload& payload) {
  KoExpVimaConfig header{};
  header.type = type;
  header.payload = &payload;
  header.payloadSize = sizeof(Payload);
  return header;
}

// Segmentation: enable 1 for any non-zero isEnable; mode, effect and the packed word
// (blur strength in bits 0-7, extra slider in bits 12-19, each its low 8 bits) from the
// parameters; `background` as given.
KoSegmentationPayload SegmentationPayload(uint32_t isEnable,
                                          const config::EffectParameterSet& parameters,
                                          const KoExpVimaImage* background);

// The record that describes `image` to the SDK: format 1 (BGRA), stride columns x 4.
KoExpVimaImage BackgroundImageRecord(wallpaper::BgraImage& image);

// The framing scale for a framing type and its slider: for type 1, slider s below 50
// gives s / 50 x 0.5 + 0.5, else (s - 50) / 50 x 5 + 1; any other type gives 0.0.
double AutoframeScale(int32_t type, int32_t slider);

KoAutoFramingPayload AutoframePayload(uint32_t isEnable,
                                      const config::EffectParameterSet& parameters);

// Value 9 of a face beauty set in bits 16-23, value 10 in bits 8-15, value 11 in bits 0-7.
int32_t FaceBeautyColourWord(const config::FaceBeautyLevelSet& set);

// The 18 face beauty parameters: id 0 the maximum face count (0 when not enabled),
// id 1 parameter 1, ids 2-9 values 1-8 of the current set, id 10 its colour, ids 11-15
// values 12-16, id 16 zero, id 17 the landmarks at `points`.
FaceBeautyParameters FaceBeautyEntries(uint32_t isEnable,
                                       const config::EffectParameterSet& parameters,
                                       const KoLandmarkPoint* points);

// Lighting adjustment, never enabled: in manual mode (auto mode slider 0) the manual
// flag 1 and the level's low 8 bits.
KoLightingAdjustmentPayload LightingPayload(const config::EffectParameterSet& parameters);

}  // namespace engine
