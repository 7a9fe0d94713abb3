// Brightening the foreground.
#include "lighting_effect.h"

namespace koexp_standin {
namespace {

// Raises luma in place inside the mask's bounding box, in proportion to headroom, level and
// opacity.
constexpr int32_t kWhite = 235;

}  // namespace

void ApplyLighting(Plane& luma, const ForegroundMask& mask, const LightingSettings& settings) {
  if (!settings.enable || settings.level == 0 || mask.Empty()) return;
  const PixelBox& box = mask.Bounds();
  const int32_t whole = 512 * 255;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    uint8_t* out = luma.Row(y);
    const uint8_t* opacity = mask.Luma().Row(y);
    for (int32_t x = box.left; x < box.right; ++x) {
      const int32_t headroom = kWhite - out[x];
      // Without this, values above 235 would be darkened.
      if (headroom <= 0) continue;
      // Luma 100 with level and opacity 255 has headroom 135, gains 67 and becomes 167.
      const int32_t lift = (headroom * settings.level * opacity[x] + whole / 2) / whole;
      out[x] = static_cast<uint8_t>(out[x] + lift);
    }
  }
}

}  // namespace koexp_standin
