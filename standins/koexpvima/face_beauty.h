// Face beauty: the luma inside the foreground smoothed, keeping edges (eyes, mouth,
// outline), with a strength from the configured values.
#pragma once

#include "box_blur.h"
#include "effect_settings.h"
#include "foreground_mask.h"
#include "plane.h"

namespace koexp_standin {

class FaceBeauty {
 public:
  // Nothing when values[0] (the largest face count) is 0 or the picture has no
  // foreground. The strength is values[2], the first level value (1-100).
  void Apply(Plane& luma, const ForegroundMask& mask, const FaceBeautySettings& settings);

 private:
  BoxBlur blur_;
  Plane smooth_;
};

}  // namespace koexp_standin
