// A separable box blur on a plane, repeated to approach a Gaussian: running sums, so the
// cost does not grow with the radius, and edges continued by their last sample, so a
// uniform plane stays exactly uniform. Its working rows are kept from one use to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "plane.h"

namespace koexp_standin {

class BoxBlur {
 public:
  // `output` = `input` blurred by `passes` boxes of 2 * radiusX + 1 samples across and
  // 2 * radiusY + 1 down (a radius of 0 leaves that direction alone). Both views have the
  // same size; they may be the same memory. Radii above 255 count as 255.
  void Run(const ConstPlaneView& input, const PlaneView& output, int32_t radiusX, int32_t radiusY,
           int32_t passes);

 private:
  void Across(const ConstPlaneView& input, const PlaneView& output, int32_t radius, int32_t passes);
  void Down(const ConstPlaneView& input, const PlaneView& output, int32_t radius);

  std::vector<uint8_t> line_;   // a row with its edge samples continued radius times
  std::vector<uint32_t> sums_;  // the running sum of each column
  Plane scratch_;               // every other pass down lands here
};

}  // namespace koexp_standin
