// Checks a configuration record and its payload and copies what the stand-in keeps of it.
// The caller's memory is read once, each pointer only after the fields it depends on are
// found sound, and never beyond the sizes the records give.
#pragma once

#include <optional>

#include "abi/koexp_payloads.h"
#include "effect_settings.h"

namespace koexp_standin {

// The effect update of a sound configuration; none for one that is refused.
std::optional<EffectUpdate> ReadConfig(const KoExpVimaConfig& config);

// The payload readers; `payload` points to a payload of the type's size.
std::optional<SegmentationSettings> ReadSegmentation(const void* payload);
std::optional<FramingSettings> ReadFraming(const void* payload);
std::optional<FaceBeautySettings> ReadFaceBeauty(const void* payload);
std::optional<LightingSettings> ReadLighting(const void* payload);

}  // namespace koexp_standin
