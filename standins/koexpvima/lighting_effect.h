// Lighting: the foreground brightened by the configured level, when enabled.
#pragma once

#include "effect_settings.h"
#include "foreground_mask.h"
#include "plane.h"

namespace koexp_standin {

// Each foreground luma value moves level / 512 of the way to 235 (limited-range white):
// level 0 changes nothing, 255 half the way. Nothing when lighting is off.
void ApplyLighting(Plane& luma, const ForegroundMask& mask, const LightingSettings& settings);

}  // namespace koexp_standin
