// The scene is drawn exactly into the picture of the buffer, refuses buffers it cannot
// fill, and puts skin-tone chroma on the figure only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "camera_scene.h"

namespace camera_scene {
namespace {

constexpr uint8_t kUntouched = 0xAB;

// Owns the bytes that frame points into, so a copy's frame would still point at the original's
// bytes.
struct Buffer {
  // Twice stride times height, plus 64, exceeds what either format spans, which leaves filled
  // bytes after the picture to show an overrun. NV12 at height 90 and stride 168 spans 22680 of
  // 30304 bytes.
  Buffer(PixelFormat format, int32_t width, int32_t height, int32_t stride)
      : bytes(static_cast<size_t>(stride) * static_cast<size_t>(height) * 2 + 64, kUntouched) {
    frame = {bytes.data(), format, width, height, stride};
  }
  size_t Rows() const {
    return frame.format == PixelFormat::Nv12 ? static_cast<size_t>(frame.height) * 3 / 2
                                             : static_cast<size_t>(frame.height);
  }
  size_t RowBytes() const {
    return static_cast<size_t>(frame.width) * (frame.format == PixelFormat::Nv12 ? 1 : 2);
  }
  std::vector<uint8_t> bytes;
  FrameBuffer frame;
};

// The figure's skin pair (108, 154) passes. The four wall tones fail on V alone, their largest
// being 124.
bool SkinChroma(int u, int v) { return u >= 77 && u <= 127 && v >= 133 && v <= 173; }

TEST(CameraScene, BuffersItCannotFillAreRefusedUntouched) {
  struct {
    const char* what;
    PixelFormat format;
    int32_t width, height, stride;
  } const cases[] = {
      {"odd width", PixelFormat::Nv12, 15, 8, 16},
      {"odd height", PixelFormat::Yuy2, 16, 7, 32},
      {"NV12 stride below the width", PixelFormat::Nv12, 16, 8, 15},
      {"YUY2 stride below twice the width", PixelFormat::Yuy2, 16, 8, 31},
      {"width 0", PixelFormat::Nv12, 0, 8, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Allocated with a stride of at least 32 and narrowed afterwards, so a Draw that wrongly
    // accepted the case would write inside the allocation and be caught by the byte check.
    Buffer buffer(c.format, c.width, c.height, std::max(c.stride, 32));
    buffer.frame.stride = c.stride;
    EXPECT_FALSE(Draw(buffer.frame, 3));
    EXPECT_TRUE(std::all_of(buffer.bytes.begin(), buffer.bytes.end(),
                            [](uint8_t b) { return b == kUntouched; }));
  }
  FrameBuffer none{nullptr, PixelFormat::Nv12, 16, 8, 16};
  EXPECT_FALSE(Draw(none, 0));
}

// Padding and the bytes after the picture stay as they were; every picture byte is
// written; the chroma is skin-tone on plain skin and not on the background.
TEST(CameraScene, DrawsThePictureWithSkinOnTheFigureOnly) {
  for (const PixelFormat format : {PixelFormat::Nv12, PixelFormat::Yuy2}) {
    SCOPED_TRACE(format == PixelFormat::Nv12 ? "NV12" : "YUY2");
    const int32_t width = 160, height = 90;
    // Both strides leave 8 bytes of padding per row: 168 - 160 and 328 - 320.
    Buffer buffer(format, width, height, format == PixelFormat::Nv12 ? 168 : 328);
    ASSERT_TRUE(Draw(buffer.frame, 20));
    const auto stride = static_cast<size_t>(buffer.frame.stride);
    for (size_t i = 0; i < buffer.bytes.size(); ++i) {
      // The quotient is the row and the remainder the byte within it, so the tail after the last
      // row also counts as outside.
      const bool picture = i / stride < buffer.Rows() && i % stride < buffer.RowBytes();
      if (!picture) {
        ASSERT_EQ(buffer.bytes[i], kUntouched) << i;
      }
    }
    const Figure figure = FigureAt(width, height, 20);
    size_t skin = 0, background = 0;
    for (int32_t y = 0; y < height; y += 2) {
      for (int32_t x = 0; x < width; x += 2) {
        // Offset of the U byte for the pixel pair at x. For (2, 2) it is 91 * 168 + 2 = 15290 in
        // NV12 and 2 * 328 + 5 = 661 in YUY2, where a luma byte sits between U and V.
        const size_t at =
            format == PixelFormat::Nv12
                ? (static_cast<size_t>(height) + static_cast<size_t>(y / 2)) * stride +
                      static_cast<size_t>(x)
                : static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 2 + 1;
        const int u = buffer.bytes[at];
        const int v = buffer.bytes[at + (format == PixelFormat::Nv12 ? 1 : 2)];
        // Samples within 2 pixels of an edge may fall in neither branch. That absorbs YUY2 taking
        // its chroma at y + 0.5 while this asks about y + 1.
        if (figure.OnSkin(x + 1.0, y + 1.0, 2)) {
          EXPECT_TRUE(SkinChroma(u, v)) << x << "," << y;
          ++skin;
        } else if (!figure.Covers(x + 1.0, y + 1.0, 2)) {
          EXPECT_FALSE(SkinChroma(u, v)) << x << "," << y;
          ++background;
        }
      }
    }
    // The floors keep the loop from passing because hardly any of the 3600 samples reached a
    // check.
    EXPECT_GT(skin, 200u);
    EXPECT_GT(background, 1000u);
  }
}

TEST(CameraScene, TheFigureSwaysAndAFrameNumberAlwaysGivesTheSamePicture) {
  Buffer first(PixelFormat::Nv12, 64, 36, 64);
  Buffer again(PixelFormat::Nv12, 64, 36, 64);
  ASSERT_TRUE(Draw(first.frame, 37));
  ASSERT_TRUE(Draw(again.frame, 37));
  EXPECT_EQ(first.bytes, again.bytes);
  EXPECT_DOUBLE_EQ(FigureAt(64, 36, 0).head.cx, 32.0);
  // Frames 37 and 112 lie near a quarter and three quarters of the 150-frame period, so the head's
  // centre is near 32 + 12.8 and 32 - 12.8.
  EXPECT_GT(FigureAt(64, 36, 37).head.cx, 42.0);
  EXPECT_LT(FigureAt(64, 36, 112).head.cx, 22.0);
}

}  // namespace
}  // namespace camera_scene
