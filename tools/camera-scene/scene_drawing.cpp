// Drawing the scene: each luma byte from the colour at its pixel's centre, each chroma
// pair from the colour at the centre of the pixels it serves.
#include <algorithm>
#include <cstddef>

#include "camera_scene.h"

namespace camera_scene {
namespace {

struct Yuv {
  int y, u, v;
};

// A fixed pseudo-random value 0..255 of a position: the grain of skin and walls.
int Grain(int32_t x, int32_t y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  h ^= h >> 13;
  return static_cast<int>(h & 0xFFu);
}

// Wall panels in four tones (U, V pairs away from skin: blue, teal, green, grey), with
// vertical slats and tiles that give the blur something to soften.
Yuv Background(int32_t x, int32_t y, int32_t width) {
  static constexpr Yuv kTones[] = {
      {96, 160, 108}, {120, 142, 100}, {104, 104, 96}, {132, 128, 124}};
  const int32_t panel = std::max(8, width / 6);
  const Yuv tone = kTones[(x / panel) % 4];
  const int slat = (x / 6) % 2 == 0 ? 18 : -18;
  const int tile = ((x / 24) + (y / 24)) % 2 == 0 ? 22 : -22;
  const int grain = Grain(x, y) / 16 - 8;
  return {tone.y + slat + tile + grain, tone.u, tone.v};
}

constexpr Yuv kSkin{168, 108, 154};
constexpr Yuv kEye{36, 128, 128};
constexpr Yuv kMouth{92, 118, 168};

// The colour at point (px, py) of pixel (x, y)'s grid, in pixel coordinates.
Yuv ColourAt(const Figure& figure, int32_t width, int32_t x, int32_t y, double px, double py) {
  if (figure.leftEye.Holds(px, py) || figure.rightEye.Holds(px, py)) return kEye;
  if (figure.mouth.Holds(px, py)) return kMouth;
  if (figure.Covers(px, py)) {
    // Lit from the left, with a visible grain for face smoothing to work on.
    const int light = static_cast<int>((figure.head.cx - px) / (figure.head.rx + 1) * 10);
    return {kSkin.y + light + Grain(x, y) / 8 - 16, kSkin.u, kSkin.v};
  }
  return Background(x, y, width);
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 16, 235)); }

uint8_t* Row(const FrameBuffer& buffer, int32_t row) {
  return buffer.data + static_cast<size_t>(buffer.stride) * static_cast<size_t>(row);
}

void DrawNv12(const FrameBuffer& buffer, const Figure& figure) {
  for (int32_t y = 0; y < buffer.height; ++y) {
    uint8_t* luma = Row(buffer, y);
    for (int32_t x = 0; x < buffer.width; ++x) {
      luma[x] = Clamp(ColourAt(figure, buffer.width, x, y, x + 0.5, y + 0.5).y);
    }
  }
  for (int32_t cy = 0; cy < buffer.height / 2; ++cy) {
    uint8_t* chroma = Row(buffer, buffer.height + cy);
    for (int32_t cx = 0; cx < buffer.width / 2; ++cx) {
      const Yuv colour = ColourAt(figure, buffer.width, 2 * cx, 2 * cy, 2 * cx + 1.0, 2 * cy + 1.0);
      chroma[2 * cx] = Clamp(colour.u);
      chroma[2 * cx + 1] = Clamp(colour.v);
    }
  }
}

void DrawYuy2(const FrameBuffer& buffer, const Figure& figure) {
  for (int32_t y = 0; y < buffer.height; ++y) {
    uint8_t* row = Row(buffer, y);
    for (int32_t cx = 0; cx < buffer.width / 2; ++cx) {
      const int32_t x = 2 * cx;
      const Yuv colour = ColourAt(figure, buffer.width, x, y, x + 1.0, y + 0.5);
      row[4 * cx] = Clamp(ColourAt(figure, buffer.width, x, y, x + 0.5, y + 0.5).y);
      row[4 * cx + 1] = Clamp(colour.u);
      row[4 * cx + 2] = Clamp(ColourAt(figure, buffer.width, x + 1, y, x + 1.5, y + 0.5).y);
      row[4 * cx + 3] = Clamp(colour.v);
    }
  }
}

}  // namespace

bool Draw(const FrameBuffer& buffer, uint64_t frame) {
  if (buffer.data == nullptr || buffer.width < 2 || buffer.height < 2 || buffer.width % 2 != 0 ||
      buffer.height % 2 != 0) {
    return false;
  }
  const int64_t rowBytes =
      buffer.format == PixelFormat::Nv12 ? buffer.width : int64_t{buffer.width} * 2;
  if (buffer.stride < rowBytes) return false;
  const Figure figure = FigureAt(buffer.width, buffer.height, frame);
  if (buffer.format == PixelFormat::Nv12) {
    DrawNv12(buffer, figure);
  } else {
    DrawYuy2(buffer, figure);
  }
  return true;
}

}  // namespace camera_scene
