// The memory that the configurations the SDK last accepted point at: the background
// picture, and the face beauty parameters with their landmarks.
#pragma once

#include <memory>

#include "engine/setup/effect_payload_builders.h"
#include "engine/setup/landmark_file.h"
#include "engine/wallpaper/bgra_image.h"

namespace engine {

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

}  // namespace engine
