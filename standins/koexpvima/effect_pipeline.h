// A frame's effects, one after the other in a fixed order (the README's): the foreground
// is found on the input picture, then face beauty, lighting, the background (blur or
// image) and auto framing apply, each only when its configuration turns it on. The working
// planes live here and grow only when the frame's geometry does, so a steady stream of
// frames allocates nothing.
#pragma once

#include "auto_framing.h"
#include "background_effect.h"
#include "effect_settings.h"
#include "face_beauty.h"
#include "foreground_mask.h"
#include "image_record.h"
#include "planar_picture.h"

namespace koexp_standin {

class EffectPipeline {
 public:
  // Writes the output picture of `frame` from its input: width pixels of each of height
  // rows (and of the height / 2 chroma rows of NV12), never a row's padding. With no
  // effect on, the output is the input picture byte for byte.
  void Run(const FramePair& frame, const EffectSettings& settings);

 private:
  PlanarPicture picture_;
  ForegroundMask mask_;
  FaceBeauty beauty_;
  BackgroundEffect background_;
  AutoFraming framing_;
};

}  // namespace koexp_standin
