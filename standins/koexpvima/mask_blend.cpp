// Mixing by opacity.
#include "mask_blend.h"

namespace koexp_standin {

void KeepForeground(Plane& picture, const Plane& background, const Plane& opacity) {
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint8_t* out = picture.Row(y);
    const uint8_t* back = background.Row(y);
    const uint8_t* alpha = opacity.Row(y);
    for (int32_t x = 0; x < picture.Width(); ++x) out[x] = Mix(out[x], back[x], alpha[x]);
  }
}

}  // namespace koexp_standin
