// FillScaledRemainder on frames with 0..7 columns and rows past the multiples of 8, odd and
// tiny sizes; and a scale down and back up that leaves no byte unwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/tests/guarded_buffer.h"
#include "engine/scaler/tests/nv12_frames.h"

namespace {

// What each byte of a width x height frame must hold after the fill, from the frame before
// it, computed byte by byte: the nearest written luma pixel; for chroma, the last written
// pair's U or V by the byte's parity, from the nearest written chroma row.
std::vector<uint8_t> ExpectedFill(const std::vector<uint8_t>& before, int32_t width,
                                  int32_t height) {
  const int32_t columns = width / 8 * 8;
  const int32_t rows = height / 8 * 8;
  std::vector<uint8_t> after = before;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      after[y * width + x] = before[std::min(y, rows - 1) * width + std::min(x, columns - 1)];
    }
  }
  const uint8_t* chromaBefore = before.data() + width * height;
  uint8_t* chromaAfter = after.data() + width * height;
  for (int32_t y = 0; y < height / 2; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t fromX = x < columns ? x : columns - 2 + (x - columns) % 2;
      chromaAfter[y * width + x] = chromaBefore[std::min(y, rows / 2 - 1) * width + fromX];
    }
  }
  return after;
}

struct FillCase {
  int32_t width;
  int32_t height;
  bool changes;  // false: the frame must come back as it was
};

TEST(FillScaledRemainder, RepeatsTheLastWrittenColumnAndRow) {
  const FillCase cases[] = {
      {16, 16, false},  {17, 16, true}, {18, 17, true},  {19, 18, true},    {20, 19, true},
      {21, 20, true},   {22, 21, true}, {23, 22, true},  {16, 23, true},    {24, 9, true},
      {9, 24, true},    {8, 8, false},  {9, 9, true},    {15, 15, true},    {13, 11, true},
      {641, 367, true}, {7, 64, false}, {64, 7, false},  {7, 7, false},     {2, 2, false},
      {1, 1, false},    {0, 16, false}, {16, -3, false}, {65536, 9, false},
  };
  std::mt19937 random(17);
  for (const FillCase& c : cases) {
    const std::vector<uint8_t> before = RandomBytes(Nv12Bytes(c.width, c.height), random);
    GuardedBuffer frame(before);
    FillScaledRemainder(frame.data(), c.width, c.height);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_TRUE(frame.GuardsIntact()) << size;
    if (c.changes) {
      EXPECT_EQ(frame.Contents(), ExpectedFill(before, c.width, c.height)) << size;
      EXPECT_NE(frame.Contents(), before) << size;
    } else {
      EXPECT_EQ(frame.Contents(), before) << size;
    }
  }
}

// Down and back up through zeroed frames: after each fill no zero byte is left, since every
// source byte is non-zero.
TEST(FillScaledRemainder, ScaledDownAndUpLeavesNoUnwrittenByte) {
  struct Trip {
    int32_t width, height, smallWidth, smallHeight;
  };
  const Trip trips[] = {{1918, 1078, 1279, 719}, {101, 67, 37, 29}, {64, 48, 13, 9}};
  std::mt19937 random(23);
  scaler::ColumnPlanCache plans;
  for (const Trip& t : trips) {
    const std::vector<uint8_t> source = RandomBytes(Nv12Bytes(t.width, t.height), random, 1, 255);
    std::vector<uint8_t> small(Nv12Bytes(t.smallWidth, t.smallHeight), 0);
    std::vector<uint8_t> back(source.size(), 0);
    ScaleNV12Frame(plans, source.data(), small.data(), t.width, t.height, t.smallWidth,
                   t.smallHeight);
    FillScaledRemainder(small.data(), t.smallWidth, t.smallHeight);
    ScaleNV12Frame(plans, small.data(), back.data(), t.smallWidth, t.smallHeight, t.width,
                   t.height);
    FillScaledRemainder(back.data(), t.width, t.height);
    EXPECT_EQ(std::count(small.begin(), small.end(), 0), 0) << t.smallWidth;
    EXPECT_EQ(std::count(back.begin(), back.end(), 0), 0) << t.width;
  }
}

}  // namespace
