// Frames to BGRA pictures.
#include "picture.h"

#include <algorithm>

namespace dmft_sim {

namespace {

// Chroma far from 128 pushes a colour out of the byte range: y 235 with u 240 gives blue 481,
// which must become 255 rather than wrap.
uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// BT.601 limited range, in 8.8 fixed point.
void PutPixel(uint8_t* out, int y, int u, int v) {
  // The factor 298 is 255/219 times 256: y 16 gives 0 and y 235 gives 65262, which is 255 after
  // the rounding 128 and the shift.
  const int c = (y - 16) * 298;
  const int d = u - 128;
  const int e = v - 128;
  out[0] = Clamp((c + 516 * d + 128) >> 8);
  out[1] = Clamp((c - 100 * d - 208 * e + 128) >> 8);
  out[2] = Clamp((c + 409 * e + 128) >> 8);
  out[3] = 255;
}

}  // namespace

std::vector<uint8_t> ToBgra(const uint8_t* frame, const Geometry& geometry) {
  const uint32_t width = geometry.width;
  const uint32_t height = geometry.height;
  std::vector<uint8_t> bgra(uint64_t{width} * height * 4);
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t column = 0; column < width; ++column) {
      int y, u, v;
      if (geometry.format == 2) {
        // Two pixels share four bytes, so column 5 uses the group 8 bytes into the row and takes
        // its luma from byte 2.
        const uint8_t* pair = frame + uint64_t{row} * width * 2 + (column & ~1u) * 2;
        y = pair[(column & 1u) * 2];
        u = pair[1];
        v = pair[3];
      } else {
        const uint8_t* chroma = frame + uint64_t{height} * geometry.stride +
                                uint64_t{row / 2} * geometry.stride + (column & ~1u);
        y = frame[uint64_t{row} * geometry.stride + column];
        u = chroma[0];
        v = chroma[1];
      }
      PutPixel(bgra.data() + (uint64_t{row} * width + column) * 4, y, u, v);
    }
  }
  return bgra;
}

}  // namespace dmft_sim
