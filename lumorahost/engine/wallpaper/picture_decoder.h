// Decoding a picture file's bytes, as each build does it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/wallpaper/bgra_image.h"

namespace wallpaper {

// The picture of a file's whole bytes in colour as opaque BGRA (see ReadWallpaperImage);
// nullopt when they are not a picture the decoder reads or it does not fit an image record.
using PictureDecoder = std::function<std::optional<BgraImage>(const std::vector<uint8_t>& file)>;

// This build's decoder: OpenCV in the native build, the platform's image codec (WIC) in the
// Windows build.
std::optional<BgraImage> DecodePicture(const std::vector<uint8_t>& file);

}  // namespace wallpaper
