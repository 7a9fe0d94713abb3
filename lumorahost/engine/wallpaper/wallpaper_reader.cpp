// The wallpaper file: its header and size checked against the limits, then its bytes
// decoded, all from one read, so the decoder sees the very bytes that were checked.
#include "engine/wallpaper/wallpaper_reader.h"

#include <cinttypes>
#include <fstream>

#include "diagnostics/log_message.h"
#include "engine/wallpaper/png_size.h"
#include "engine/wallpaper/wallpaper_limits.h"

namespace wallpaper {

namespace {

bool ReadInto(std::ifstream& file, uint8_t* bytes, size_t count) {
  return static_cast<bool>(
      file.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count)));
}

}  // namespace

std::optional<BgraImage> ReadWallpaperImage(const char* path) {
  return ReadWallpaperImage(path, DecodePicture);
}

std::optional<BgraImage> ReadWallpaperImage(const char* path, const PictureDecoder& decode) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes(kPngHeaderBytes);
  if (!ReadInto(file, bytes.data(), bytes.size())) return std::nullopt;
  const std::optional<PictureSize> size = PngSize(bytes.data(), bytes.size());
  if (!size || size->width == 0 || size->height == 0) return std::nullopt;
  if (!WithinWallpaperLimits(size->width, size->height)) {
    LogMessageA("%s is not read: its picture is %" PRIu32 " x %" PRIu32
                " pixels, beyond the %" PRIu64 " a side and %" PRIu64
                " pixels that a wallpaper may have.\n",
                path, size->width, size->height, kMaxSide, kMaxPixels);
    return std::nullopt;
  }

  const std::streamoff fileBytes = file.seekg(0, std::ios::end).tellg();
  if (fileBytes < 0) return std::nullopt;
  if (static_cast<uint64_t>(fileBytes) > kMaxFileBytes) {
    LogMessageA("%s is not read: the file is %" PRIu64 " bytes, beyond the %" PRIu64
                " bytes that a wallpaper file may have.\n",
                path, static_cast<uint64_t>(fileBytes), kMaxFileBytes);
    return std::nullopt;
  }
  bytes.resize(static_cast<size_t>(fileBytes));
  if (!file.seekg(static_cast<std::streamoff>(kPngHeaderBytes)) ||
      !ReadInto(file, bytes.data() + kPngHeaderBytes, bytes.size() - kPngHeaderBytes)) {
    return std::nullopt;
  }
  file.close();

  std::optional<BgraImage> image = decode(bytes);
  // The decoder reads the same header; a picture of another size is not the one checked.
  if (!image || static_cast<uint32_t>(image->width) != size->width ||
      static_cast<uint32_t>(image->height) != size->height) {
    return std::nullopt;
  }
  return image;
}

}  // namespace wallpaper
