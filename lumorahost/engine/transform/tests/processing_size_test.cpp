// The processing-size rule and the geometries the SDK can be given.
#include "engine/transform/processing_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace engine {
namespace {

// Pins two rules with tables of sizes: the size at which a frame is processed, and whether a
// frame's geometry is accepted as NV12 or as packed. The tables are linked, since an NV12 frame of
// more than 720 rows is judged by its processing size too, so a change to the size rule can move
// answers in the second test. Each row runs under a trace of its size, so a failure names its row.
TEST(ProcessingSize, NV12Rule) {
  struct Case {
    int32_t width, height;
    ProcessingSize expected;
  };
  // 1366 x 768 halves to 683 x 384 and 1502 x 722 to 751 x 361; odd sides then drop by one, as
  // NV12 chroma needs even ones. 1024 x 768 gives 800 x 600, not its half.
  const Case cases[] = {
      {1920, 1080, {1280, 720, true}}, {1280, 720, {1280, 720, false}},
      {640, 480, {640, 480, false}},   {1600, 1200, {800, 600, true}},
      {2560, 1080, {1280, 540, true}}, {1366, 768, {682, 384, true}},
      {3840, 2160, {1280, 720, true}}, {1024, 768, {800, 600, true}},
      {1502, 722, {750, 360, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ProcessingSize size = NV12ProcessingSize(c.width, c.height);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
    EXPECT_EQ(size.scaled, c.expected.scaled);
  }
}

TEST(ProcessingSize, GeometriesTheSdkCanBeGiven) {
  struct Case {
    int32_t width, height, stride;
    bool nv12, packed;  // the packed format's frame does not use the stride
  };
  const Case cases[] = {
      {640, 480, 640, true, true},
      {640, 480, 1280, true, true},
      {640, 480, 0, false, true},
      {0, 480, 640, false, false},
      {640, 0, 640, false, false},
      {641, 480, 1282, false, false},
      {640, 481, 1280, false, true},
      {640, 480, 639, false, true},
      {-2, 480, 640, false, false},
      {2, 2, 4, true, true},
      {640, 480, 1279, true, true},
      // Taller than 720 rows: the frame and its processing size must both be ones the
      // scaler writes whole, at least 8 x 8 and at most 65535 x 65535.
      {2, 722, 4, false, true},
      {4, 800, 8, false, true},
      {6, 1000, 12, false, true},
      {8, 722, 16, false, true},
      {12, 800, 24, false, true},
      {14, 800, 28, false, true},
      {16, 800, 32, true, true},
      {40, 69000, 80, false, true},
      {16, 65534, 32, true, true},
      {16, 65536, 32, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " stride " +
                 std::to_string(c.stride));
    EXPECT_EQ(ProcessableNV12(c.width, c.height, c.stride), c.nv12);
    // A packed frame whose picture the frame's bytes hold, and one a byte short.
    const int64_t picture = int64_t{c.width} * 2 * c.height;
    const auto bytes = static_cast<uint32_t>(std::clamp<int64_t>(picture, 0, UINT32_MAX));
    EXPECT_EQ(ProcessablePacked(c.width, c.height, bytes), c.packed);
    if (c.packed) {
      EXPECT_FALSE(ProcessablePacked(c.width, c.height, bytes - 1));
    }
  }
}

}  // namespace
}  // namespace engine
