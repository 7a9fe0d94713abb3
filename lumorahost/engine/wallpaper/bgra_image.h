// A picture as the SDK takes a background image: 32-bit BGRA pixels, rows of width x 4
// bytes without padding, alpha 255 everywhere.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace wallpaper {

struct BgraImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // height rows of width x 4 bytes
};

// Whether a picture of this size can be read and described to the SDK: its row of
// width x 4 bytes fits the record's signed 32-bit stride, and all its bytes fit a 32-bit
// count (the platform codec copies pixels with one). An empty picture cannot.
inline constexpr bool FitsImageRecord(uint64_t width, uint64_t height) {
  constexpr uint64_t kMaxStride = std::numeric_limits<int32_t>::max();
  constexpr uint64_t kMaxBytes = std::numeric_limits<uint32_t>::max();
  return width > 0 && height > 0 && width * 4 <= kMaxStride && height <= kMaxBytes &&
         width * 4 * height <= kMaxBytes;
}

}  // namespace wallpaper
