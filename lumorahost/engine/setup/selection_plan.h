// What a change of the effect selection asks of the SDK: which parameters take new
// values, which set-ups run, with which enable argument, in which order.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/config/effect_parameters.h"

namespace engine {

// In the order the set-up thread carries it out; a field left empty is not touched. The
// three set-up fields hold the argument of Setup_KOSDK_Effect_Segmentation,
// Setup_KOSDK_Effect_Autoframe and Setup_KOSDK_Effect_FaceBeauty, faceBeautyLevel that of
// SetFaceBeautyStrength; lightingNotice asks for the lighting message (no SDK call).
struct SelectionPlan {
  std::optional<int32_t> bgModeSliderValue = std::nullopt;
  std::optional<int32_t> bgBlurStrength = std::nullopt;
  std::optional<int32_t> bgEffectSliderValue = std::nullopt;
  std::optional<uint32_t> segmentation = std::nullopt;
  std::optional<uint32_t> autoframe = std::nullopt;
  std::optional<int32_t> faceBeautyLevel = std::nullopt;
  std::optional<uint32_t> faceBeauty = std::nullopt;
  bool lightingNotice = false;

  bool operator==(const SelectionPlan&) const = default;
};

// The plan for going from the applied selection `oldSelection` to `newSelection`, with
// the blur strengths of `parameters`. Only the fields whose bits differ are looked at:
//   bits 2-3 (segmentation mode): mode 1 for the value 2, else 2;
//   bits 4-5 (blur level): the strength of level 2 for 2, level 3 for 3, else level 1;
//   bits 0-5: segmentation, enabled with effect 2 for bit 0, else with effect 3 for bit 1,
//             else disabled with the effect left as it is;
//   bit 8: auto framing, enabled by bit 8;
//   bits 17-18 (face beauty strength): level set 1 for 2, set 2 for 3, else set 0;
//   bits 16-18: face beauty, enabled by bit 16;
//   bit 24: the lighting notice.
SelectionPlan PlanSelectionChange(uint32_t oldSelection, uint32_t newSelection,
                                  const config::EffectParameterSet& parameters);

}  // namespace engine
