// The stamp corners and edges come through every effect as they went in, on both formats.
#include <gtest/gtest.h>

#include "effect_pipeline.h"
#include "scene_frames.h"
#include "stamp_corners.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

// Runs one drawn scene frame through a pipeline with segmentation and framing enabled, then
// compares input and output pixel by pixel. Luma must match inside the stamp area, chroma must
// match in the edge columns, and enough luma must change elsewhere to show that the effects ran.
TEST(StampCorners, EveryEffectLeavesBothCornersAndBothEdgesAsTheyCameIn) {
  EffectSettings settings;
  settings.segmentation = SegmentationSettings{true, 1, 2, 200, 0, nullptr};
  settings.framing = FramingSettings{true, 1, 2.0, 0};
  for (const int32_t format : {kKoExpFormatNv12, kKoExpFormatYuy2}) {
    // Both strides leave 16 bytes of padding: 640 + 16 for NV12 and 2 * 640 + 16 for YUY2, so code
    // that takes the width for the stride goes wrong.
    const int32_t stride = format == kKoExpFormatNv12 ? 656 : 1296;
    TestFrame input(format, 640, 480, stride);
    TestFrame output(format, 640, 480, stride);
    ASSERT_TRUE(DrawScene(input, 3));
    EffectPipeline pipeline;
    const FramePair frame{ImageOf(input), ImageOf(output)};
    pipeline.Run(frame, settings);
    int differing = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        const bool stamped = InStampArea(x, y, 640, 480);
        const Yuv in = PixelAt(input, x, y);
        const Yuv out = PixelAt(output, x, y);
        const bool same = in.y == out.y;
        if (stamped) {
          ASSERT_TRUE(same) << format << " at " << x << "," << y;
        } else {
          differing += same ? 0 : 1;
        }
        // The edges keep their chroma too.
        if (x < kStampEdgeWidth || x >= 640 - kStampEdgeWidth) {
          ASSERT_TRUE(in.u == out.u && in.v == out.v) << format << " at " << x << "," << y;
        }
      }
    }
    // More than a quarter of the picture, 76800 pixels, must differ in luma; otherwise a plain
    // copy would pass the checks above.
    EXPECT_GT(differing, 640 * 480 / 4) << "the effects did not run: " << format;
  }
}

}  // namespace
}  // namespace koexp_standin::testing
