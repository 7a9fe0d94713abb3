// Edge-keeping smoothing inside the foreground.
#include "face_beauty.h"

#include <algorithm>
#include <cstdlib>

namespace koexp_standin {
namespace {

constexpr size_t kStrengthValue = 2;
constexpr int32_t kPasses = 2;
// A difference from the smoothed luma at or above this is an edge and is kept; below it
// the pixel moves towards the smoothed value, the more the smaller the difference.
constexpr int32_t kEdge = 48;

}  // namespace

void FaceBeauty::Apply(Plane& luma, const ForegroundMask& mask,
                       const FaceBeautySettings& settings) {
  if (settings.values[0] <= 0 || mask.Empty()) return;
  const int32_t strength = std::clamp(settings.values[kStrengthValue], 0, 100);
  if (strength == 0) return;
  // A radius of 1 at the lowest strength, about 4 at the highest on 720 rows.
  const int32_t radius = 1 + strength * luma.Height() / 24000;
  const PixelBox& box = mask.Bounds();
  const int32_t width = box.right - box.left;
  const int32_t height = box.bottom - box.top;
  const ConstPlaneView region{luma.Row(box.top) + box.left, width, height, luma.Width()};
  smooth_.Resize(width, height);
  blur_.Run(region, smooth_.View(), radius, radius, kPasses);
  // weight / (255 * 100 * kEdge) of the way to the smoothed value.
  constexpr int64_t kWhole = int64_t{255} * 100 * kEdge;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = luma.Row(box.top + y) + box.left;
    const uint8_t* opacity = mask.Luma().Row(box.top + y) + box.left;
    const uint8_t* smooth = smooth_.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t difference = smooth[x] - out[x];
      const int32_t flatness = kEdge - std::abs(difference);
      if (flatness <= 0 || opacity[x] == 0) continue;
      const int64_t weight = int64_t{opacity[x]} * strength * flatness;
      const int64_t step = (difference * weight + (difference < 0 ? -kWhole : kWhole) / 2) / kWhole;
      out[x] = static_cast<uint8_t>(out[x] + step);
    }
  }
}

}  // namespace koexp_standin
