// The set-up of each effect in the SDK: one SetConfig call that carries the effect's
// enable switch and its parameters, with the memory that call's payload points at.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/setup/effect_payload_builders.h"
#include "engine/setup/landmark_file.h"
#include "engine/wallpaper/bgra_image.h"

namespace engine {

inline constexpr char kWallpaperFileName[] = "KoWallpapers.png";

// A background picture and the record that describes it to the SDK, at one address.
struct WallpaperConfiguration {
  wallpaper::BgraImage image;
  KoExpVimaImage record;
};

// The face beauty parameters and the landmarks that their last entry points at.
struct FaceBeautyConfiguration {
  FaceBeautyParameters parameters;
  LandmarkBuffer points;
};

// The memory that the configurations the SDK last accepted point at. The SDK may read it
// until it accepts the next configuration of the same effect (a frame in progress may
// still use it then), so it is replaced only once that configuration has been accepted,
// and kept when a configuration is refused or not sent. Only the set-ups touch it, and
// they run one at a time.
struct ConfiguredMemory {
  std::unique_ptr<WallpaperConfiguration> WallpaperImage;  // null: no picture configured
  std::unique_ptr<FaceBeautyConfiguration> faceBeauty;
};

extern ConfiguredMemory SdkConfiguredMemory;

}  // namespace engine

// Each sets KoStatus to 0 at its start and to the status of its SetConfig call. Without
// an SDK interface and context (a bring-up that failed) each reports so and calls nothing.
// No exception leaves them: one that is raised (memory exhausted) ends the set-up with a
// message.
//
// isEnable: 0 off, any other value on. For effect 3 (background image) an enabling
// configuration needs KoWallpapers.png from the current folder; without a readable one
// nothing is sent. A disabling configuration carries no picture.
void Setup_KOSDK_Effect_Segmentation(uint32_t isEnable) noexcept;
void Setup_KOSDK_Effect_Autoframe(uint32_t isEnable) noexcept;
// The landmarks come from landmarks_input.txt in the current folder (ReadLandmarks).
void Setup_KOSDK_Effect_FaceBeauty(uint32_t isEnable) noexcept;
// Lighting adjustment, sent disabled, in manual mode unless the auto mode slider is set.
void Setup_KOSDK_Effect_LightingAdjustment() noexcept;

// Makes face beauty level set 0, 1 or 2 the current set; any other level is reported and
// changes nothing.
void SetFaceBeautyStrength(int32_t level) noexcept;
