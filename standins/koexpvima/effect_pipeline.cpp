// The effects of a frame in their order.
#include "effect_pipeline.h"

#include <optional>

#include "lighting_effect.h"
#include "stamp_corners.h"

namespace koexp_standin {

// Takes a frame through unpacking, the effects and packing. The mask is found once, before any
// effect changes the picture, and every effect step shares it. Framing comes last, so its window,
// worked out from the mask's bounds, still fits the picture's coordinates.
void EffectPipeline::Run(const FramePair& frame, const EffectSettings& settings) {
  if (settings.EnabledEffects() == 0) {
    CopyPicture(frame.input, frame.output);
    return;
  }
  Unpack(frame.input, picture_);
  mask_.Find(picture_);
  // These tests ask only whether a configuration is present; one that is switched off still
  // reaches its effect when another effect is on.
  if (settings.faceBeauty) beauty_.Apply(picture_.y, mask_, *settings.faceBeauty);
  if (settings.lighting) ApplyLighting(picture_.y, mask_, *settings.lighting);
  if (settings.segmentation) background_.Apply(picture_, mask_, *settings.segmentation);
  if (settings.framing) {
    const std::optional<Window> window =
        FramingWindow(*settings.framing, mask_.Bounds(), picture_.y.Width(), picture_.y.Height());
    if (window) framing_.Apply(picture_, *window);
  }
  Pack(picture_, frame.output);
  KeepStampCorners(frame);
}

}  // namespace koexp_standin
