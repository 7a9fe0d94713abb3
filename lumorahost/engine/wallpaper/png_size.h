// The size of a PNG's picture as its header gives it, read before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wallpaper {

struct PictureSize {
  uint32_t width;
  uint32_t height;
};

// The header's bytes: the signature, then the IHDR chunk's length, type, width and height,
// which the format puts first in every PNG.
inline constexpr size_t kPngHeaderBytes = 24;

// The width and height of the IHDR chunk of a file that starts with `bytes`; nullopt when
// fewer than kPngHeaderBytes are given or they are not a PNG's header.
std::optional<PictureSize> PngSize(const uint8_t* bytes, size_t count);

}  // namespace wallpaper
