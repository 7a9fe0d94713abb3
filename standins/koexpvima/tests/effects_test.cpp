// The effects on the synthetic camera scene, in both formats, with padded rows of
// different strides: what each effect changes and what it leaves alone. Each effect's
// result is saved once as a PNG beside its input in the build tree (effect_pictures/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "camera_scene.h"
#include "effect_pipeline.h"
#include "picture_file.h"
#include "scene_frames.h"
#include "stamp_corners.h"

namespace koexp_standin::testing {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
// The figure stands right of the middle in this frame.
constexpr uint64_t kFrame = 20;
// Pixels this far inside the figure's outline are wholly foreground, this far outside it
// wholly background: at 360 rows a cell is 4 pixels, the opacity is 255 from the fourth
// cell inside the region's edge, and that edge may lie a cell off the outline.
constexpr double kMargin = 24;

constexpr int32_t kFormats[] = {kKoExpFormatNv12, kKoExpFormatYuy2};

const char* FormatName(int32_t format) { return format == kKoExpFormatNv12 ? "NV12" : "YUY2"; }

int32_t RowBytes(int32_t format, int32_t width) {
  return format == kKoExpFormatNv12 ? width : width * 2;
}

// An input frame of the scene and an output frame of another stride, run through a
// pipeline.
struct SceneRun {
  SceneRun(int32_t format, int32_t width = kWidth, int32_t height = kHeight)
      : input(format, width, height, RowBytes(format, width) + 24),
        output(format, width, height, RowBytes(format, width) + 8),
        figure(camera_scene::FigureAt(width, height, kFrame)) {
    EXPECT_TRUE(DrawScene(input, kFrame));
  }
  void Run(const EffectSettings& settings) {
    pipeline.Run({ImageOf(input), ImageOf(output)}, settings);
  }
  bool Foreground(int32_t x, int32_t y) const { return figure.Covers(x + 0.5, y + 0.5, -kMargin); }
  bool Background(int32_t x, int32_t y) const { return !figure.Covers(x + 0.5, y + 0.5, kMargin); }
  // The largest difference of luma or chroma between input and output over the pixels
  // `where` picks.
  int MaxDifference(const std::function<bool(int32_t, int32_t)>& where) const {
    int largest = 0;
    for (int32_t y = 0; y < input.record.height; ++y) {
      for (int32_t x = 0; x < input.record.width; ++x) {
        if (!where(x, y)) continue;
        const Yuv a = PixelAt(input, x, y);
        const Yuv b = PixelAt(output, x, y);
        largest =
            std::max({largest, std::abs(a.y - b.y), std::abs(a.u - b.u), std::abs(a.v - b.v)});
      }
    }
    return largest;
  }
  // Whether the output's picture is the input's and its padding and guard untouched.
  bool OutputIsInputPicture() const {
    const auto stride = static_cast<size_t>(output.record.stride);
    for (size_t i = 0; i < output.bytes.size(); ++i) {
      const size_t row = i / stride;
      const size_t column = i % stride;
      const bool picture = row < output.Rows() && column < output.RowBytes();
      const uint8_t expected =
          picture ? input.bytes[row * static_cast<size_t>(input.record.stride) + column]
                  : kUntouched;
      if (output.bytes[i] != expected) return false;
    }
    return true;
  }

  TestFrame input;
  TestFrame output;
  camera_scene::Figure figure;
  EffectPipeline pipeline;
};

// The mean luma step between neighbours across the pixels `where` picks: how sharp the
// texture there is.
double Roughness(const TestFrame& frame, const std::function<bool(int32_t, int32_t)>& where) {
  double sum = 0;
  int count = 0;
  for (int32_t y = 0; y < frame.record.height; ++y) {
    for (int32_t x = 0; x + 1 < frame.record.width; ++x) {
      if (!where(x, y) || !where(x + 1, y)) continue;
      sum += std::abs(PixelAt(frame, x + 1, y).y - PixelAt(frame, x, y).y);
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

struct LumaStatistics {
  double mean = 0;
  double variance = 0;
};

LumaStatistics Luma(const TestFrame& frame, const std::function<bool(int32_t, int32_t)>& where) {
  double sum = 0, squares = 0;
  int count = 0;
  for (int32_t y = 0; y < frame.record.height; ++y) {
    for (int32_t x = 0; x < frame.record.width; ++x) {
      if (!where(x, y)) continue;
      const double luma = PixelAt(frame, x, y).y;
      sum += luma;
      squares += luma * luma;
      ++count;
    }
  }
  if (count == 0) return {};
  const double mean = sum / count;
  return {mean, squares / count - mean * mean};
}

EffectSettings Segmentation(int32_t effect, uint8_t strength,
                            std::shared_ptr<const BackgroundImage> image = nullptr) {
  SegmentationSettings segmentation;
  segmentation.enable = true;
  segmentation.mode = 1;
  segmentation.effect = effect;
  segmentation.blurStrength = strength;
  segmentation.background = std::move(image);
  EffectSettings settings;
  settings.segmentation = segmentation;
  return settings;
}

EffectSettings Framing(int32_t type, double scale) {
  EffectSettings settings;
  settings.framing = FramingSettings{true, type, scale, 0};
  return settings;
}

// A face beauty level as the service sends it: the largest face count, then the level's
// values at ids 2-9 and 11-15.
EffectSettings Beauty(int32_t faces, int32_t level) {
  FaceBeautySettings beauty;
  beauty.values.fill(level);
  beauty.values[0] = faces;
  beauty.values[1] = 0;
  beauty.values[10] = 0x00CB738E;
  beauty.values[16] = 0;
  EffectSettings settings;
  settings.faceBeauty = beauty;
  return settings;
}

EffectSettings Lighting(bool enable, uint8_t level) {
  EffectSettings settings;
  settings.lighting = LightingSettings{enable, 1, level};
  return settings;
}

// A BGRA image of two halves: yellow on the left, blue on the right.
std::shared_ptr<const BackgroundImage> TwoColourImage() {
  auto image = std::make_shared<BackgroundImage>();
  image->width = 64;
  image->height = 36;
  image->pixels.resize(64 * 36 * 4);
  for (size_t i = 0; i < 64 * 36; ++i) {
    const bool left = i % 64 < 32;
    image->pixels[4 * i] = left ? 40 : 200;      // blue
    image->pixels[4 * i + 1] = left ? 200 : 80;  // green
    image->pixels[4 * i + 2] = left ? 250 : 40;  // red
    image->pixels[4 * i + 3] = 255;
  }
  return image;
}

// BT.601 limited-range luma of full-range RGB.
int Bt601Luma(double r, double g, double b) {
  return static_cast<int>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
}

TEST(KoExpEffects, BackgroundBlurSoftensTheBackgroundAndKeepsTheForeground) {
  for (const int32_t format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    SceneRun run(format);
    run.Run(Segmentation(kKoExpSegmentationBlur, 99));
    const auto background = [&](int32_t x, int32_t y) { return run.Background(x, y); };
    EXPECT_LT(Roughness(run.output, background), Roughness(run.input, background) * 0.3);
    EXPECT_LE(run.MaxDifference([&](int32_t x, int32_t y) { return run.Foreground(x, y); }), 2);
    if (format == kKoExpFormatNv12) {
      EXPECT_TRUE(SavePictures(run.input, run.output, "background_blur"));
    }
  }
}

// A stronger blur softens more; strength 0 is no blur.
TEST(KoExpEffects, TheBlurFollowsItsStrength) {
  SceneRun run(kKoExpFormatNv12);
  const auto background = [&](int32_t x, int32_t y) { return run.Background(x, y); };
  double previous = Roughness(run.input, background);
  for (const uint8_t strength : {1, 30, 99, 255}) {
    SCOPED_TRACE(static_cast<int>(strength));
    run.Run(Segmentation(kKoExpSegmentationBlur, strength));
    const double roughness = Roughness(run.output, background);
    EXPECT_LT(roughness, previous);
    previous = roughness;
  }
  run.Run(Segmentation(kKoExpSegmentationBlur, 0));
  EXPECT_TRUE(run.OutputIsInputPicture());
}

TEST(KoExpEffects, BackgroundImageReplacesTheBackgroundAndKeepsTheForeground) {
  const int yellow = Bt601Luma(250, 200, 40);
  const int blue = Bt601Luma(40, 80, 200);
  for (const int32_t format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    SceneRun run(format);
    run.Run(Segmentation(kKoExpSegmentationBackgroundImage, 0, TwoColourImage()));
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        // The stamp corners and edges keep the input (stamp_corners_test.cpp).
        const bool stamped = InStampArea(x, y, kWidth, kHeight);
        if (!run.Background(x, y) || std::abs(x - kWidth / 2) < 12 || stamped) continue;
        const int expected = x < kWidth / 2 ? yellow : blue;
        if (std::abs(PixelAt(run.output, x, y).y - expected) > 1) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(run.MaxDifference([&](int32_t x, int32_t y) { return run.Foreground(x, y); }), 2);
    if (format == kKoExpFormatNv12) {
      EXPECT_TRUE(SavePictures(run.input, run.output, "background_image"));
    }
  }
}

// The middle of the skin-tone pixels, and how many there are.
struct SkinSpread {
  double centreX = 0;
  double centreY = 0;
  int pixels = 0;
};

SkinSpread Skin(const TestFrame& frame) {
  SkinSpread spread;
  for (int32_t y = 0; y < frame.record.height; ++y) {
    for (int32_t x = 0; x < frame.record.width; ++x) {
      if (!SkinChroma(PixelAt(frame, x, y))) continue;
      spread.centreX += x;
      spread.centreY += y;
      ++spread.pixels;
    }
  }
  if (spread.pixels > 0) {
    spread.centreX /= spread.pixels;
    spread.centreY /= spread.pixels;
  }
  return spread;
}

// Type 1 at scale 1.5 and type 2 (its scale is 0, as the service sends it) zoom in on the
// figure, which stands right of the middle: it comes nearer the middle and grows.
TEST(KoExpEffects, FramingZoomsTowardsTheForeground) {
  struct {
    int32_t type;
    double scale;
    const char* picture;
  } const cases[] = {{1, 1.5, "framing"}, {2, 0.0, nullptr}};
  for (const int32_t format : kFormats) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << FormatName(format) << " type " << c.type);
      SceneRun run(format);
      run.Run(Framing(c.type, c.scale));
      const SkinSpread before = Skin(run.input);
      const SkinSpread after = Skin(run.output);
      ASSERT_GT(before.pixels, 0);
      EXPECT_LT(std::abs(after.centreX - kWidth / 2.0),
                std::abs(before.centreX - kWidth / 2.0) / 2);
      EXPECT_GT(after.pixels, before.pixels * 1.2);
      if (format == kKoExpFormatNv12 && c.picture != nullptr) {
        EXPECT_TRUE(SavePictures(run.input, run.output, c.picture));
      }
    }
  }
}

// The variance of the luma step between neighbours across the pixels `where` picks: the
// skin's grain, without its slow shading.
double GrainVariance(const TestFrame& frame, const std::function<bool(int32_t, int32_t)>& where) {
  double sum = 0, squares = 0;
  int count = 0;
  for (int32_t y = 0; y < frame.record.height; ++y) {
    for (int32_t x = 0; x + 1 < frame.record.width; ++x) {
      if (!where(x, y) || !where(x + 1, y)) continue;
      const double step = PixelAt(frame, x + 1, y).y - PixelAt(frame, x, y).y;
      sum += step;
      squares += step * step;
      ++count;
    }
  }
  if (count == 0) return 0;
  const double mean = sum / count;
  return squares / count - mean * mean;
}

// The service's three levels: a higher level smooths the skin more (level 2 hardly at
// all); the background does not change at all.
TEST(KoExpEffects, FaceBeautyLowersTheVarianceInsideTheForegroundOnly) {
  struct {
    int32_t level;
    double atMost;  // of the input's grain variance
  } const levels[] = {{2, 1.0}, {60, 0.6}, {99, 0.3}};
  for (const int32_t format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    SceneRun run(format);
    const auto skin = [&](int32_t x, int32_t y) {
      return run.figure.OnSkin(x + 0.5, y + 0.5, kMargin);
    };
    const double input = GrainVariance(run.input, skin);
    double previous = input;
    for (const auto& level : levels) {
      SCOPED_TRACE(level.level);
      run.Run(Beauty(3, level.level));
      const double variance = GrainVariance(run.output, skin);
      EXPECT_LE(variance, input * level.atMost);
      if (level.level > 2) {
        EXPECT_LT(variance, previous);
      }
      previous = variance;
      EXPECT_EQ(run.MaxDifference([&](int32_t x, int32_t y) { return run.Background(x, y); }), 0);
    }
    if (format == kKoExpFormatNv12) {
      EXPECT_TRUE(SavePictures(run.input, run.output, "face_beauty"));
    }
  }
}

TEST(KoExpEffects, LightingBrightensTheForegroundOnly) {
  SceneRun run(kKoExpFormatNv12);
  const auto skin = [&](int32_t x, int32_t y) {
    return run.figure.OnSkin(x + 0.5, y + 0.5, kMargin);
  };
  run.Run(Lighting(true, 200));
  EXPECT_GT(Luma(run.output, skin).mean, Luma(run.input, skin).mean + 15);
  EXPECT_EQ(run.MaxDifference([&](int32_t x, int32_t y) { return run.Background(x, y); }), 0);
  EXPECT_TRUE(SavePictures(run.input, run.output, "lighting"));
}

TEST(KoExpEffects, BlurBeautyAndFramingTogetherPutTheFigureInTheMiddle) {
  SceneRun run(kKoExpFormatNv12);
  EffectSettings settings = Segmentation(kKoExpSegmentationBlur, 99);
  settings.framing = Framing(1, 1.5).framing;
  settings.faceBeauty = Beauty(3, 99).faceBeauty;
  run.Run(settings);
  // Framed: the figure in the middle; the background blurred.
  const SkinSpread after = Skin(run.output);
  EXPECT_LT(std::abs(after.centreX - kWidth / 2.0), 20);
  EXPECT_TRUE(SavePictures(run.input, run.output, "blur_beauty_framing"));
}

// Each configuration here turns nothing on: the output is the input picture byte for byte
// and nothing outside the picture is written.
TEST(KoExpEffects, AnEffectThatIsOffLeavesTheFrameByteForByte) {
  struct {
    const char* what;
    std::function<EffectSettings()> settings;
  } const cases[] = {
      {"nothing configured", [] { return EffectSettings{}; }},
      {"segmentation off",
       [] {
         EffectSettings s = Segmentation(kKoExpSegmentationBlur, 99);
         s.segmentation->enable = false;
         return s;
       }},
      {"framing off",
       [] {
         EffectSettings s = Framing(1, 2.0);
         s.framing->enable = false;
         return s;
       }},
      {"framing of type 3", [] { return Framing(3, 2.0); }},
      {"framing at scale 0", [] { return Framing(1, 0.0); }},
      {"face beauty for no face", [] { return Beauty(0, 99); }},
      {"lighting off", [] { return Lighting(false, 200); }},
      {"lighting at level 0", [] { return Lighting(true, 0); }},
      {"blur of strength 0", [] { return Segmentation(kKoExpSegmentationBlur, 0); }},
  };
  for (const int32_t format : kFormats) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << FormatName(format) << ": " << c.what);
      SceneRun run(format);
      run.Run(c.settings());
      EXPECT_TRUE(run.OutputIsInputPicture());
    }
  }
}

// A uniform picture, of a background colour or of skin (then all of it is foreground),
// stays exactly uniform under any blur, at any size, whatever the radius.
TEST(KoExpEffects, AUniformFrameStaysUniformUnderBlur) {
  struct Colour {
    uint8_t y, u, v;
  };
  const Colour colours[] = {{90, 200, 60}, {170, 108, 154}};
  const int32_t sizes[][2] = {{kWidth, kHeight}, {8, 4}, {2, 2}};
  for (const int32_t format : kFormats) {
    for (const auto& size : sizes) {
      for (const Colour& colour : colours) {
        for (const uint8_t strength : {1, 50, 255}) {
          SCOPED_TRACE(::testing::Message()
                       << FormatName(format) << " " << size[0] << "x" << size[1] << " Y"
                       << int{colour.y} << " strength " << int{strength});
          SceneRun run(format, size[0], size[1]);
          const auto stride = static_cast<size_t>(run.input.record.stride);
          for (size_t row = 0; row < run.input.Rows(); ++row) {
            for (size_t i = 0; i < run.input.RowBytes(); ++i) {
              const bool luma =
                  format == kKoExpFormatNv12 ? row < static_cast<size_t>(size[1]) : i % 2 == 0;
              const bool blue = format == kKoExpFormatNv12 ? i % 2 == 0 : i % 4 == 1;
              run.input.bytes[row * stride + i] = luma ? colour.y : blue ? colour.u : colour.v;
            }
          }
          run.Run(Segmentation(kKoExpSegmentationBlur, strength));
          EXPECT_TRUE(run.OutputIsInputPicture());
        }
      }
    }
  }
}

}  // namespace
}  // namespace koexp_standin::testing
