// A PNG's header: the signature, then the IHDR chunk, big-endian.
#include "engine/wallpaper/png_size.h"

#include <cstring>

namespace wallpaper {

namespace {

// Checks the fixed start of a PNG and takes the size from it, reading neither the CRC nor picture
// data.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kIhdrBytes = 13;

uint32_t BigEndian(const uint8_t* bytes) {
  // Each byte is widened before its shift, so a top byte of 0x80 or more stays unsigned.
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

}  // namespace

std::optional<PictureSize> PngSize(const uint8_t* bytes, size_t count) {
  // The count is tested first because the reads below reach offset 23.
  if (count < kPngHeaderBytes || std::memcmp(bytes, kSignature, sizeof kSignature) != 0 ||
      BigEndian(bytes + 8) != kIhdrBytes || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  return PictureSize{BigEndian(bytes + 16), BigEndian(bytes + 20)};
}

}  // namespace wallpaper
