// Turning a change of the effect selection word into a set-up plan.
#include "engine/setup/selection_plan.h"

#include "engine/config/effect_selection.h"

namespace engine {

namespace {

using namespace selection;

// The value of the field `bits` (lowest bit `shift`) of `word`.
constexpr uint32_t Field(uint32_t word, unsigned shift, uint32_t bits) {
  // For bits 2-3, the word 0x2C gives 0x2C & 0x0C = 0x0C, shifted right by 2: 3.
  return (word & bits) >> shift;
}

}  // namespace

// Reads its arguments and changes nothing. Going from 0x1 to 0x100 gives a difference of 0x101, so
// the plan disables segmentation and enables auto framing. Equal selections give an empty plan.
SelectionPlan PlanSelectionChange(uint32_t oldSelection, uint32_t newSelection,
                                  const config::EffectParameterSet& parameters) {
  const uint32_t diff = oldSelection ^ newSelection;
  SelectionPlan plan;

  if ((diff & kModeBits) != 0)
    plan.bgModeSliderValue = Field(newSelection, kModeShift, kModeBits) == 2 ? 1 : 2;
  if ((diff & kBlurLevelBits) != 0) {
    switch (Field(newSelection, kBlurLevelShift, kBlurLevelBits)) {
      case 2:
        plan.bgBlurStrength = parameters.bgBlurStrengthLevel2;
        break;
      case 3:
        plan.bgBlurStrength = parameters.bgBlurStrengthLevel3;
        break;
      default:
        plan.bgBlurStrength = parameters.bgBlurStrengthLevel1;
        break;
    }
  }
  // A change of mode or blur level alone also lands here, so the new values are sent to the SDK.
  // If both effect bits are set, blur wins.
  if ((diff & kSegmentationBits) != 0) {
    if ((newSelection & kBlurBit) != 0) {
      plan.bgEffectSliderValue = 2;
      plan.segmentation = 1;
    } else if ((newSelection & kReplacementBit) != 0) {
      plan.bgEffectSliderValue = 3;
      plan.segmentation = 1;
    } else {
      plan.segmentation = 0;
    }
  }
  if ((diff & kFramingBit) != 0) plan.autoframe = (newSelection & kFramingBit) != 0 ? 1u : 0u;
  if ((diff & kBeautyLevelBits) != 0) {
    const uint32_t level = Field(newSelection, kBeautyLevelShift, kBeautyLevelBits);
    // Field values 0 and 1 both choose set 0.
    plan.faceBeautyLevel = level == 2 ? 1 : level == 3 ? 2 : 0;
  }
  // A change of strength alone repeats the face beauty set-up, because SetFaceBeautyStrength does
  // not call the SDK itself.
  if ((diff & (kBeautyBit | kBeautyLevelBits)) != 0) {
    plan.faceBeauty = (newSelection & kBeautyBit) != 0 ? 1u : 0u;
  }
  plan.lightingNotice = (diff & kLightingBit) != 0;
  return plan;
}

}  // namespace engine
