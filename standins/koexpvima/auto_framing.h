// Auto framing: a window of the frame's proportions around the foreground, zoomed to fill
// the frame. Type 1 sizes the window by the configured scale, type 2 frames the foreground
// at scale 1 whatever the scale says; other types leave the picture as it is.
#pragma once

#include <optional>
#include <vector>

#include "effect_settings.h"
#include "foreground_mask.h"
#include "planar_picture.h"
#include "plane.h"

namespace koexp_standin {

// A window of the picture in luma pixels, edges in fractions of a pixel.
struct Window {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The window to zoom for `foreground` (luma pixels) in a picture of width x height; none
// when framing is off, of another type, the foreground is empty or the window would be
// the whole picture. The smallest window of the picture's proportions that holds the
// foreground is divided by the scale (type 1) and kept between a quarter of the picture
// (a zoom of 4) and the whole picture, centred on the foreground and moved inside the
// picture.
std::optional<Window> FramingWindow(const FramingSettings& settings, const PixelBox& foreground,
                                    int32_t width, int32_t height);

class AutoFraming {
 public:
  // Every plane of `picture` becomes its part under `window`, scaled bilinearly to the
  // plane's size.
  void Apply(PlanarPicture& picture, const Window& window);

 private:
  // `plane` from its part under the window given in the plane's own samples.
  void Zoom(Plane& plane, const Window& window);

  Plane zoomed_;
  std::vector<int32_t> columns_;  // per output column: the left input column
  std::vector<int32_t> weights_;  // and the right one's weight in 1/256
};

}  // namespace koexp_standin
