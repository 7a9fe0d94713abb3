// The stamp corners come through every effect as they went in, on both formats.
#include <gtest/gtest.h>

#include "effect_pipeline.h"
#include "scene_frames.h"
#include "stamp_corners.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

TEST(StampCorners, EveryEffectLeavesBothCornersAsTheyCameIn) {
  EffectSettings settings;
  settings.segmentation = SegmentationSettings{true, 1, 2, 200, 0, nullptr};
  settings.framing = FramingSettings{true, 1, 2.0, 0};
  for (const int32_t format : {kKoExpFormatNv12, kKoExpFormatYuy2}) {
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
        const bool corner = (y < kStampCornerHeight && x < kStampCornerWidth) ||
                            (y >= 480 - kStampCornerHeight && x >= 640 - kStampCornerWidth);
        const bool same = PixelAt(input, x, y).y == PixelAt(output, x, y).y;
        if (corner) {
          ASSERT_TRUE(same) << format << " at " << x << "," << y;
        } else {
          differing += same ? 0 : 1;
        }
      }
    }
    EXPECT_GT(differing, 640 * 480 / 4) << "the effects did not run: " << format;
  }
}

}  // namespace
}  // namespace koexp_standin::testing
