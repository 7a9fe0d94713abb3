// The segmentation effect: outside the foreground the picture is blurred (effect 2) or
// replaced by the configured image (effect 3); the foreground is kept, its feathered edge
// mixed.
#pragma once

#include "box_blur.h"
#include "effect_settings.h"
#include "foreground_mask.h"
#include "planar_picture.h"
#include "replacement_picture.h"

namespace koexp_standin {

// The box radius of the background blur for a strength 0-255 on a picture of `height`
// rows: a quarter of the strength at 720 rows, in proportion elsewhere, at least 1 for a
// strength above 0. Three passes of it blur about like a Gaussian of that sigma.
int32_t BlurRadius(uint8_t strength, int32_t height);

class BackgroundEffect {
 public:
  // Nothing when the segmentation is off.
  void Apply(PlanarPicture& picture, const ForegroundMask& mask,
             const SegmentationSettings& settings);

 private:
  void Blur(const PlanarPicture& picture, int32_t radius);

  BoxBlur blur_;
  PlanarPicture blurred_;
  ReplacementPicture replacement_;
};

}  // namespace koexp_standin
