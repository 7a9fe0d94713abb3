// Every scaler path against the literal pixel-by-pixel form, byte for byte, on fixed and
// random sizes, with guarded buffers: same written bytes, the unwritten remainder kept,
// nothing read or written outside the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/scaler/nv12_literal_scaler.h"
#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/nv12_scaler_paths.h"
#include "engine/scaler/tests/guarded_buffer.h"
#include "engine/scaler/tests/nv12_frames.h"

namespace {

struct Sizes {
  int32_t sourceWidth;
  int32_t sourceHeight;
  int32_t destinationWidth;
  int32_t destinationHeight;
};

std::string Describe(const Sizes& s) {
  return std::to_string(s.sourceWidth) + "x" + std::to_string(s.sourceHeight) + " -> " +
         std::to_string(s.destinationWidth) + "x" + std::to_string(s.destinationHeight);
}

bool Scalable(const Sizes& s) {
  for (int32_t size : {s.sourceWidth, s.sourceHeight, s.destinationWidth, s.destinationHeight}) {
    if (size < kMinScaledDimension || size > kMaxScaledDimension) return false;
  }
  return true;
}

// Whether destination byte i of a frame of this size is one the scaler writes.
bool Written(const Sizes& s, size_t i) {
  const auto width = static_cast<size_t>(s.destinationWidth);
  const auto height = static_cast<size_t>(s.destinationHeight);
  const size_t columns = width / 8 * 8;
  const size_t rows = height / 8 * 8;
  if (!Scalable(s)) return false;
  if (i < width * height) return i % width < columns && i / width < rows;
  const size_t chroma = i - width * height;
  return chroma % width < columns && chroma / width < rows / 2;
}

// Source bytes all >= 128 and destination bytes all < 128: a written byte always changes.
struct Frames {
  std::vector<uint8_t> source;
  std::vector<uint8_t> destination;
};

Frames MakeFrames(const Sizes& s, std::mt19937& random) {
  return {RandomBytes(Nv12Bytes(s.sourceWidth, s.sourceHeight), random, 128, 255),
          RandomBytes(Nv12Bytes(s.destinationWidth, s.destinationHeight), random, 0, 127)};
}

// The literal form's result, checked for what it must write and keep.
std::vector<uint8_t> LiteralResult(const Sizes& s, const Frames& frames) {
  std::vector<uint8_t> source = frames.source;
  std::vector<uint8_t> result = frames.destination;
  ScaleNV12FrameLiteral(source.data(), result.data(), s.sourceWidth, s.sourceHeight,
                        s.destinationWidth, s.destinationHeight);
  size_t wrongs = 0;
  for (size_t i = 0; i < result.size(); ++i) {
    const bool kept = result[i] == frames.destination[i];
    if (kept == Written(s, i)) ++wrongs;
  }
  EXPECT_EQ(wrongs, 0u) << Describe(s) << ": bytes written outside the multiples of 8, or left";
  return result;
}

void ExpectPathMatches(ScalerPath path, scaler::ColumnPlanCache& plans, const Sizes& s,
                       const Frames& frames, const std::vector<uint8_t>& expected) {
  GuardedBuffer source(frames.source);
  GuardedBuffer destination(frames.destination);
  ASSERT_TRUE(ScaleNV12FrameOn(path, plans, source.data(), destination.data(), s.sourceWidth,
                               s.sourceHeight, s.destinationWidth, s.destinationHeight));
  const std::vector<uint8_t> result = destination.Contents();
  size_t first = result.size();
  for (size_t i = 0; i < result.size() && first == result.size(); ++i) {
    if (result[i] != expected[i]) first = i;
  }
  EXPECT_EQ(first, result.size()) << ScalerPathName(path) << ", " << Describe(s)
                                  << ": first differing byte of " << result.size();
  EXPECT_TRUE(destination.GuardsIntact()) << ScalerPathName(path) << ", " << Describe(s);
  EXPECT_TRUE(source.GuardsIntact()) << ScalerPathName(path) << ", " << Describe(s);
  EXPECT_EQ(source.Contents(), frames.source) << ScalerPathName(path) << ", " << Describe(s);
}

// One cache serves a whole test: with more pairs of widths than it holds, most plans are
// built over an evicted one of another shape.
void ExpectEveryPathMatches(scaler::ColumnPlanCache& plans, const Sizes& s, std::mt19937& random) {
  const Frames frames = MakeFrames(s, random);
  const std::vector<uint8_t> expected = LiteralResult(s, frames);
  for (ScalerPath path : kAllScalerPaths) {
    if (ScalerPathAvailable(path)) ExpectPathMatches(path, plans, s, frames, expected);
  }
}

TEST(ScalerPaths, PortableAndDispatchedAreAvailable) {
  EXPECT_TRUE(ScalerPathAvailable(ScalerPath::kPortable));
  EXPECT_TRUE(ScalerPathAvailable(DispatchedScalerPath()));
  for (ScalerPath path : kAllScalerPaths) {
    if (ScalerPathAvailable(path) && path != ScalerPath::kPortable) {
      EXPECT_NE(DispatchedScalerPath(), ScalerPath::kPortable) << ScalerPathName(path);
    }
  }
  std::printf("scaler paths here: dispatched %s;", ScalerPathName(DispatchedScalerPath()));
  for (ScalerPath path : kAllScalerPaths) {
    std::printf(" %s %s;", ScalerPathName(path), ScalerPathAvailable(path) ? "yes" : "no");
  }
  std::printf("\n");
}

// Sizes chosen for the row methods and clamps they reach.
TEST(ScalerEquivalence, ChosenSizesMatchTheLiteralForm) {
  const Sizes cases[] = {
      {1920, 1080, 1280, 720},  // 2:3 down: 32-byte shuffles
      {1280, 720, 1920, 1080},  // 3:2 up: 16-byte shuffles, repeated rows
      {1600, 1200, 800, 600},   // exact halving
      {40, 20, 20, 10},         // halving, one full block and an overlapping last one
      {16, 16, 8, 8},           // halving narrower than one block
      {66, 18, 33, 9},          // halving with odd destination sizes
      {84, 16, 42, 16},         // halving: 32 + 8 bytes a row, 2 left
      {116, 18, 58, 9},         // halving: 32 + 24 bytes a row, 2 left
      {100, 24, 48, 24},        // just over 2:1: 32-byte shuffles
      {1900, 24, 1000, 24},     // 32-byte shuffles, odd block count, overlapping last block
      {200, 16, 104, 16},       // 32-byte shuffles, 7 blocks
      {50, 16, 88, 16},         // 16-byte shuffles, overlapping last block
      {110, 24, 48, 24},        // too wide for 32-byte loads: gather
      {640, 64, 100, 64},       // large downscale: gather
      {31, 17, 64, 40},         // odd source: the last pair clamped, odd chroma rows
      {9, 3, 16, 16},           // tiny odd source upscaled
      {17, 9, 16, 8},           // loads moved back at the end of a short row
      {33, 33, 33, 33},         // same size, odd
      {2, 2, 8, 8},             // smallest source
      {2, 2, 65535, 8},         // large upscale: columns overshoot and are clamped
      {3, 2, 8, 65535},         // large upscale: rows overshoot and are clamped
      {65535, 3, 24, 8},        // widest source
      {4, 65535, 16, 24},       // tallest source
      {1920, 1080, 7, 100},     // written width 0: nothing written
      {1920, 1080, 100, 7},     // written height 0: nothing written
      {1920, 1080, 15, 15},     // one block of 8
  };
  std::mt19937 random(7);
  scaler::ColumnPlanCache plans;
  for (const Sizes& s : cases) ExpectEveryPathMatches(plans, s, random);
}

TEST(ScalerEquivalence, UnscalableSizesWriteNothing) {
  const Sizes cases[] = {
      {1, 64, 32, 32},   {64, 1, 32, 32},   {64, 64, 1, 32},   {64, 64, 32, 1},
      {0, 64, 32, 32},   {64, 64, 0, 32},   {-16, 64, 32, 32}, {64, 64, 32, -8},
      {65536, 2, 16, 8}, {16, 8, 65536, 8}, {2, 65536, 16, 8}, {16, 8, 16, 65536},
  };
  std::mt19937 random(11);
  scaler::ColumnPlanCache plans;
  for (const Sizes& s : cases) {
    const Frames frames = MakeFrames(s, random);
    ExpectEveryPathMatches(plans, s, random);
    std::vector<uint8_t> destination = frames.destination;
    ScaleNV12Frame(plans, frames.source.data(), destination.data(), s.sourceWidth, s.sourceHeight,
                   s.destinationWidth, s.destinationHeight);
    EXPECT_EQ(destination, frames.destination) << Describe(s);
  }
}

// Random sizes: half of any width, half at a ratio around the shuffle limits.
TEST(ScalerEquivalence, RandomSizesMatchTheLiteralForm) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int32_t> width(2, 600);
  std::uniform_int_distribution<int32_t> height(2, 90);
  std::uniform_real_distribution<double> ratio(0.3, 2.4);
  scaler::ColumnPlanCache plans;
  for (int i = 0; i < 400; ++i) {
    Sizes s{width(random), height(random), 0, height(random)};
    s.destinationWidth = i % 2 == 0
                             ? width(random)
                             : std::max(2, static_cast<int32_t>(s.sourceWidth / ratio(random)));
    ExpectEveryPathMatches(plans, s, random);
  }
}

TEST(ScalerEquivalence, DispatchedScalerIsTheDispatchedPath) {
  std::mt19937 random(3);
  scaler::ColumnPlanCache plans;
  for (const Sizes& s : {Sizes{1280, 720, 1920, 1080}, Sizes{57, 35, 29, 26}}) {
    const Frames frames = MakeFrames(s, random);
    std::vector<uint8_t> dispatched = frames.destination;
    ScaleNV12Frame(plans, frames.source.data(), dispatched.data(), s.sourceWidth, s.sourceHeight,
                   s.destinationWidth, s.destinationHeight);
    EXPECT_EQ(dispatched, LiteralResult(s, frames)) << Describe(s);
  }
}

// Halving picks the even pixels and the even pairs, independently of any formula.
TEST(ScalerEquivalence, ExactHalvingTakesEvenPixelsAndPairs) {
  const Sizes s{96, 40, 48, 20};
  std::mt19937 random(5);
  const Frames frames = MakeFrames(s, random);
  scaler::ColumnPlanCache plans;
  for (ScalerPath path : kAllScalerPaths) {
    if (!ScalerPathAvailable(path)) continue;
    std::vector<uint8_t> destination = frames.destination;
    ScaleNV12FrameOn(path, plans, frames.source.data(), destination.data(), s.sourceWidth,
                     s.sourceHeight, s.destinationWidth, s.destinationHeight);
    const uint8_t* chroma = destination.data() + 48 * 20;
    const uint8_t* sourceChroma = frames.source.data() + 96 * 40;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 48; ++x) {
        ASSERT_EQ(destination[y * 48 + x], frames.source[2 * y * 96 + 2 * x])
            << ScalerPathName(path) << " luma " << x << "," << y;
        if (y < 8) {
          ASSERT_EQ(chroma[y * 48 + x], sourceChroma[2 * y * 96 + 2 * x - x % 2])
              << ScalerPathName(path) << " chroma " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
