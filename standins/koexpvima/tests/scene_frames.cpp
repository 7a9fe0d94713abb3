// Scene frames for the effect tests.
#include "scene_frames.h"

#include <cstddef>

namespace koexp_standin::testing {

// Connects test frames to the scene painter and the effect code by handing out views of the same
// bytes, without copying, and reads single pixels back. Formats other than NV12 are treated as
// YUY2 here.
bool DrawScene(TestFrame& target, uint64_t frame) {
  const camera_scene::FrameBuffer buffer{
      target.bytes.data(),
      target.record.format == kKoExpFormatNv12 ? camera_scene::PixelFormat::Nv12
                                               : camera_scene::PixelFormat::Yuy2,
      target.record.width, target.record.height, target.record.stride};
  return camera_scene::Draw(buffer, frame);
}

FrameImage ImageOf(TestFrame& frame) {
  return {frame.bytes.data(), frame.record.format, frame.record.width, frame.record.height,
          frame.record.stride};
}

Yuv PixelAt(const TestFrame& frame, int32_t x, int32_t y) {
  const auto stride = static_cast<size_t>(frame.record.stride);
  const auto column = static_cast<size_t>(x);
  const auto row = static_cast<size_t>(y);
  if (frame.record.format == kKoExpFormatNv12) {
    // Chroma rows follow the luma rows, one for two picture rows, with U and V side by side. In a
    // 4 x 4 frame of stride 4, pixel (3, 2) has luma at byte 11, U at (4 + 1) * 4 + 2 = 22 and V
    // at 23.
    const size_t chroma =
        (static_cast<size_t>(frame.record.height) + row / 2) * stride + column / 2 * 2;
    return {frame.bytes[row * stride + column], frame.bytes[chroma], frame.bytes[chroma + 1]};
  }
  // Two pixels share four bytes, Y U Y V. Pixel (3, 0) has its pair at byte 4, so luma is at 6, U
  // at 5 and V at 7.
  const size_t pair = row * stride + column / 2 * 4;
  return {frame.bytes[row * stride + column * 2], frame.bytes[pair + 1], frame.bytes[pair + 3]};
}

bool SkinChroma(const Yuv& colour) {
  return colour.u >= 77 && colour.u <= 127 && colour.v >= 133 && colour.v <= 173;
}

}  // namespace koexp_standin::testing
