// Turning a change of the effect selection word into a set-up plan.
#include "engine/setup/selection_plan.h"

namespace engine {

namespace {

constexpr uint32_t Field(uint32_t word, unsigned shift, uint32_t mask) {
  return (word >> shift) & mask;
}

constexpr uint32_t kSegmentationBits = 0x3Fu;  // bits 0-5
constexpr uint32_t kModeBits = 0xCu;           // bits 2-3
constexpr uint32_t kBlurLevelBits = 0x30u;     // bits 4-5
constexpr uint32_t kAutoframeBit = 1u << 8;
constexpr uint32_t kFaceBeautyBit = 1u << 16;
constexpr uint32_t kFaceBeautyLevelBits = 0x3u << 17;  // bits 17-18
constexpr uint32_t kLightingBit = 1u << 24;

}  // namespace

SelectionPlan PlanSelectionChange(uint32_t oldSelection, uint32_t newSelection,
                                  const config::EffectParameterSet& parameters) {
  const uint32_t diff = oldSelection ^ newSelection;
  SelectionPlan plan;

  if ((diff & kModeBits) != 0) plan.bgModeSliderValue = Field(newSelection, 2, 0x3u) == 2 ? 1 : 2;
  if ((diff & kBlurLevelBits) != 0) {
    switch (Field(newSelection, 4, 0x3u)) {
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
  if ((diff & kSegmentationBits) != 0) {
    if ((newSelection & 0x1u) != 0) {
      plan.bgEffectSliderValue = 2;
      plan.segmentation = 1;
    } else if ((newSelection & 0x2u) != 0) {
      plan.bgEffectSliderValue = 3;
      plan.segmentation = 1;
    } else {
      plan.segmentation = 0;
    }
  }
  if ((diff & kAutoframeBit) != 0) plan.autoframe = Field(newSelection, 8, 0x1u);
  if ((diff & kFaceBeautyLevelBits) != 0) {
    const uint32_t level = Field(newSelection, 17, 0x3u);
    plan.faceBeautyLevel = level == 2 ? 1 : level == 3 ? 2 : 0;
  }
  if ((diff & (kFaceBeautyBit | kFaceBeautyLevelBits)) != 0) {
    plan.faceBeauty = Field(newSelection, 16, 0x1u);
  }
  plan.lightingNotice = (diff & kLightingBit) != 0;
  return plan;
}

}  // namespace engine
