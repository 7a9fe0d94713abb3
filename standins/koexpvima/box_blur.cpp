// Box blur passes across rows and down columns.
#include "box_blur.h"

#include <algorithm>
#include <cstring>

namespace koexp_standin {
namespace {

// Blurs a plane with sliding sums: each step adds the sample entering the window and drops the one
// leaving it. Run limits the radii, does all passes across, then the passes down, which alternate
// between the output and scratch_. Across copies each row into line_ before writing it, so input
// and output may share memory; Down keeps one total per column in sums_. These members are working
// memory, so one BoxBlur cannot serve two runs at once.
constexpr int32_t kMaxRadius = 255;

// Adding 0.5 before the cast rounds to the nearest value. At radius 255 the sum is at most 511 *
// 255 = 130305, which a float holds exactly.
uint8_t Mean(uint32_t sum, float inverse) {
  return static_cast<uint8_t>(static_cast<float>(sum) * inverse + 0.5f);
}

void CopyRows(const ConstPlaneView& from, const PlaneView& to) {
  for (int32_t y = 0; y < from.height; ++y) {
    std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(from.width));
  }
}

}  // namespace

void BoxBlur::Run(const ConstPlaneView& input, const PlaneView& output, int32_t radiusX,
                  int32_t radiusY, int32_t passes) {
  radiusX = std::clamp(radiusX, 0, kMaxRadius);
  radiusY = std::clamp(radiusY, 0, kMaxRadius);
  if (passes <= 0 || (radiusX == 0 && radiusY == 0)) {
    if (input.data != output.data) CopyRows(input, output);
    return;
  }
  if (radiusX > 0) {
    Across(input, output, radiusX, passes);
  } else if (input.data != output.data) {
    CopyRows(input, output);
  }
  if (radiusY == 0) return;
  scratch_.Resize(output.width, output.height);
  const PlaneView scratch = scratch_.View();
  for (int32_t pass = 0; pass < passes; ++pass) {
    // Down cannot work in place, because it still reads rows up to radius above the one it writes.
    // With 3 passes the picture goes output, scratch, output, scratch, so an odd count needs the
    // copy at the end.
    if (pass % 2 == 0) {
      Down(output, scratch, radiusY);
    } else {
      Down(scratch, output, radiusY);
    }
  }
  if (passes % 2 == 1) CopyRows(scratch, output);
}

void BoxBlur::Across(const ConstPlaneView& input, const PlaneView& output, int32_t radius,
                     int32_t passes) {
  const int32_t width = input.width;
  const int32_t window = 2 * radius + 1;
  const float inverse = 1.0f / static_cast<float>(window);
  // One sample more than the window needs: the last step reads it and drops its sum.
  line_.resize(static_cast<size_t>(width + 2 * radius + 1));
  for (int32_t y = 0; y < input.height; ++y) {
    const uint8_t* source = input.Row(y);
    uint8_t* target = output.Row(y);
    for (int32_t pass = 0; pass < passes; ++pass) {
      // The row with its first and last samples continued; then the window slides over it.
      std::memset(line_.data(), source[0], static_cast<size_t>(radius));
      std::memcpy(line_.data() + radius, source, static_cast<size_t>(width));
      std::memset(line_.data() + radius + width, source[width - 1],
                  static_cast<size_t>(radius + 1));
      const uint8_t* line = line_.data();
      uint32_t sum = 0;
      for (int32_t i = 0; i < window; ++i) sum += line[i];
      for (int32_t x = 0; x < width; ++x) {
        target[x] = Mean(sum, inverse);
        // The difference may wrap below zero, but unsigned arithmetic still brings the sum to the
        // right value.
        sum += static_cast<uint32_t>(line[x + window]) - line[x];
      }
      source = target;
    }
  }
}

void BoxBlur::Down(const ConstPlaneView& input, const PlaneView& output, int32_t radius) {
  const int32_t width = input.width;
  const int32_t last = input.height - 1;
  const float inverse = 1.0f / static_cast<float>(2 * radius + 1);
  sums_.assign(static_cast<size_t>(width), 0);
  uint32_t* sums = sums_.data();
  // The window around row 0, with the rows above it read as row 0: at radius 2 that row counts
  // three times and rows 1 and 2 once each.
  for (int32_t k = -radius; k <= radius; ++k) {
    const uint8_t* row = input.Row(std::clamp(k, 0, last));
    for (int32_t x = 0; x < width; ++x) sums[x] += row[x];
  }
  for (int32_t y = 0; y < input.height; ++y) {
    uint8_t* target = output.Row(y);
    for (int32_t x = 0; x < width; ++x) target[x] = Mean(sums[x], inverse);
    const uint8_t* entering = input.Row(std::min(y + radius + 1, last));
    const uint8_t* leaving = input.Row(std::max(y - radius, 0));
    for (int32_t x = 0; x < width; ++x) sums[x] += static_cast<uint32_t>(entering[x]) - leaving[x];
  }
}

}  // namespace koexp_standin
