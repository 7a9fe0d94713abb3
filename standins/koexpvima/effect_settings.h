// The stand-in's own copy of each effect's configuration: nothing in it points into the
// caller's memory, which may be gone as soon as SetConfig returns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "abi/koexp_payloads.h"

namespace koexp_standin {

inline constexpr size_t kFaceBeautyValues = kKoExpLandmarkEntry;  // entries 0 to 16

struct BackgroundImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // BGRA rows of width * 4 bytes, no padding
};

struct SegmentationSettings {
  bool enable = false;
  int32_t mode = 0;
  int32_t effect = 0;
  uint8_t blurStrength = 0;
  uint8_t extra = 0;
  // Held only when enabled with the image; shared by the settings that keep it, never
  // changed once made.
  std::shared_ptr<const BackgroundImage> background;
};

struct FramingSettings {
  bool enable = false;
  int32_t type = 0;
  double scale = 0.0;
  int32_t rooms = 0;
};

struct FaceBeautySettings {
  std::array<int32_t, kFaceBeautyValues> values{};  // values[0]: max face count, 0 = off
  std::array<KoExpLandmarkPoint, kKoExpLandmarkPoints> points{};
};

struct LightingSettings {
  bool enable = false;
  int32_t mode = 0;
  uint8_t level = 0;
};

using EffectUpdate =
    std::variant<SegmentationSettings, FramingSettings, FaceBeautySettings, LightingSettings>;

struct EffectSettings {
  std::optional<SegmentationSettings> segmentation;
  std::optional<FramingSettings> framing;
  std::optional<FaceBeautySettings> faceBeauty;
  std::optional<LightingSettings> lighting;

  // Replaces the configuration of the update's effect.
  void Apply(EffectUpdate update);
  // Bit (configuration type - 1) set for each configured effect that is on.
  uint32_t EnabledEffects() const;
};

}  // namespace koexp_standin
