// Mixing two planes of a picture by the foreground's opacity.
#pragma once

#include <cstdint>

#include "plane.h"

namespace koexp_standin {

// a * opacity / 255 + b * (255 - opacity) / 255, rounded.
inline uint8_t Mix(uint8_t a, uint8_t b, uint8_t opacity) {
  const uint32_t sum =
      static_cast<uint32_t>(a) * opacity + static_cast<uint32_t>(b) * (255u - opacity) + 128u;
  return static_cast<uint8_t>((sum + (sum >> 8)) >> 8);
}

// Each sample of `picture` keeps its foreground share and takes the rest from
// `background`: where the opacity is 255 it stays as it is, where it is 0 it becomes the
// background's. All three planes have the same size.
void KeepForeground(Plane& picture, const Plane& background, const Plane& opacity);

}  // namespace koexp_standin
