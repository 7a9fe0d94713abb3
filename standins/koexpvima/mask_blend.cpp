// Mixing by opacity.
#include "mask_blend.h"

namespace koexp_standin {
namespace {

// a * opacity / 255 + b * (255 - opacity) / 255, rounded.
uint8_t Mix(uint8_t a, uint8_t b, uint8_t opacity) {
  // Shifts replace the division by 255: a 200, b 100 and opacity 128 give 38428 here, then 150.
  const uint32_t sum = uint32_t{a} * opacity + uint32_t{b} * (255u - opacity) + 128u;
  return static_cast<uint8_t>((sum + (sum >> 8)) >> 8);
}

}  // namespace

void KeepForeground(Plane& picture, const Plane& background, const Plane& opacity) {
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint8_t* out = picture.Row(y);
    const uint8_t* back = background.Row(y);
    const uint8_t* alpha = opacity.Row(y);
    // Writing in place works because each result needs only the samples at its own position.
    for (int32_t x = 0; x < picture.Width(); ++x) out[x] = Mix(out[x], back[x], alpha[x]);
  }
}

}  // namespace koexp_standin
