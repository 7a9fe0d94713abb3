// What reading a wallpaper may cost: the limits of its file and of its picture, checked
// before anything is decoded, so a picture of any size costs a bounded amount.
#pragma once

#include <cstdint>

#include "engine/wallpaper/bgra_image.h"

namespace wallpaper {

// What the SDK stand-in takes a side; the SDK's own limit is not documented.
inline constexpr uint64_t kMaxSide = 8192;
// 16,777,216 pixels, 64 MiB as BGRA: a 4K picture (3840 x 2160) or a 12-megapixel photo
// fits. The decode of a new picture runs beside the one configured before, which stays
// resident until the new one is accepted.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 24;
// A PNG of kMaxPixels in 8-bit colour is far smaller than this unless it is noise.
inline constexpr uint64_t kMaxFileBytes = uint64_t{64} << 20;

// Whether a picture of this size may be decoded as a wallpaper: it fits an image record,
// and neither a side nor the count of its pixels is beyond the limits above.
inline constexpr bool WithinWallpaperLimits(uint64_t width, uint64_t height) {
  return FitsImageRecord(width, height) && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

}  // namespace wallpaper
