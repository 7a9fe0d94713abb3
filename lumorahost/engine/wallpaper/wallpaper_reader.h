// Reading the background replacement picture from a file.
#pragma once

#include <optional>

#include "engine/wallpaper/bgra_image.h"
#include "engine/wallpaper/picture_decoder.h"

namespace wallpaper {

// Reads the PNG file `path` in colour as opaque BGRA: the colour of each pixel as the file
// stores it, any alpha of the file dropped, not applied, and alpha 255 everywhere. Grey,
// 16-bit and palette pictures come out as the same-looking 8-bit colour. The picture's size
// is read from the file's header first, and nothing is decoded unless the picture and the
// file are within the limits of wallpaper_limits.h; beyond them a message names the file
// and its size. nullopt then, and when the file is missing, unreadable or not a PNG.
std::optional<BgraImage> ReadWallpaperImage(const char* path);

// The same with the decoder `decode`, given the file's whole bytes.
std::optional<BgraImage> ReadWallpaperImage(const char* path, const PictureDecoder& decode);

}  // namespace wallpaper
