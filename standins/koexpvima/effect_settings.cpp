// Keeps the latest configuration of each effect and says which effects are on.
#include "effect_settings.h"

#include <utility>

namespace koexp_standin {
namespace {

// Stores the latest settings per effect and reports which are on. Overloaded joins several lambdas
// into one visitor, so Apply can pick the member to replace by the type held in the update; the
// other effects keep their settings.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Type 3 gives 1u << 2 = 4. Types start at 1, as 0 would make the shift count invalid.
constexpr uint32_t Bit(uint32_t configType) { return 1u << (configType - 1); }

}  // namespace

void EffectSettings::Apply(EffectUpdate update) {
  std::visit(Overloaded{
                 [this](SegmentationSettings& s) { segmentation = std::move(s); },
                 [this](FramingSettings& s) { framing = s; },
                 [this](FaceBeautySettings& s) { faceBeauty = s; },
                 [this](LightingSettings& s) { lighting = s; },
             },
             update);
}

uint32_t EffectSettings::EnabledEffects() const {
  uint32_t effects = 0;
  if (segmentation && segmentation->enable) effects |= Bit(kKoExpConfigSegmentation);
  if (framing && framing->enable) effects |= Bit(kKoExpConfigAutoFraming);
  // Face beauty has no enable flag; a face count of 0 in values[0] means off.
  if (faceBeauty && faceBeauty->values[0] > 0) effects |= Bit(kKoExpConfigFaceBeauty);
  if (lighting && lighting->enable) effects |= Bit(kKoExpConfigLighting);
  return effects;
}

}  // namespace koexp_standin
