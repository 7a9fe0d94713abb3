// The set-up of each effect in the SDK: one SetConfig call that carries the effect's
// enable switch and its parameters, with the memory that call's payload points at.
#pragma once

#include <cstdint>

namespace engine {

struct EngineState;

inline constexpr char kWallpaperFileName[] = "KoWallpapers.png";

}  // namespace engine

// Each works on the SDK, the effect parameters and the configured memory of `state`.
// Each sets KoStatus to 0 at its start and to the status of its SetConfig call. Without
// an SDK interface and context (a bring-up that failed) each reports so and calls nothing.
// No exception leaves them: one that is raised (memory exhausted) ends the set-up with a
// message.
//
// isEnable: 0 off, any other value on. For effect 3 (background image) an enabling
// configuration needs KoWallpapers.png from the current folder; without a readable one
// nothing is sent. A disabling configuration carries no picture.
void Setup_KOSDK_Effect_Segmentation(engine::EngineState& state, uint32_t isEnable) noexcept;
void Setup_KOSDK_Effect_Autoframe(engine::EngineState& state, uint32_t isEnable) noexcept;
// The landmarks come from landmarks_input.txt in the current folder (ReadLandmarks).
void Setup_KOSDK_Effect_FaceBeauty(engine::EngineState& state, uint32_t isEnable) noexcept;
// Lighting adjustment, sent disabled, in manual mode unless the auto mode slider is set.
void Setup_KOSDK_Effect_LightingAdjustment(engine::EngineState& state) noexcept;

// Makes face beauty level set 0, 1 or 2 the current set; any other level is reported and
// changes nothing.
void SetFaceBeautyStrength(engine::EngineState& state, int32_t level) noexcept;

// The parameters and set-ups that going from the selection `oldSelection` to `newSelection`
// asks for (PlanSelectionChange), carried out in order. KoSDKEffectEnum is left to the
// caller.
void CarryOutSelectionChange(engine::EngineState& state, uint32_t oldSelection,
                             uint32_t newSelection) noexcept;
