// Reading the background replacement picture from a file.
#pragma once

#include <optional>

#include "engine/wallpaper/bgra_image.h"

namespace wallpaper {

// Reads the picture file `path` (a PNG as a rule) in colour as opaque BGRA: the colour
// of each pixel as the file stores it, any alpha of the file dropped, not applied, and
// alpha 255 everywhere. Grey, 16-bit and palette pictures come out as the same-looking
// 8-bit colour. nullopt when the file is missing, unreadable or not a picture, or when
// the picture does not fit an image record (FitsImageRecord). OpenCV does the work in
// the native build, the platform's image codec (WIC) in the Windows build.
std::optional<BgraImage> ReadWallpaperImage(const char* path);

}  // namespace wallpaper
