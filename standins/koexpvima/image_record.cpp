// Image record checks.
#include "image_record.h"

#include "zero_bytes.h"

namespace koexp_standin {
namespace {

// Turns two caller records into a frame pair only when each passes its own checks and both agree
// in format and size. The format is settled first because it decides the bytes per pixel used for
// the stride check. The resulting frames keep the callers' data pointers, so the pixels must
// outlive them.
std::optional<FrameImage> ReadFrame(const KoExpVimaImage& image) {
  const bool nv12 = image.format == kKoExpFormatNv12;
  if (!nv12 && image.format != kKoExpFormatYuy2) return std::nullopt;
  // A 640-pixel row needs a stride of at least 640 in NV12 and 1280 in YUY2.
  if (!HasSoundLayout(image, nv12 ? 1 : 2)) return std::nullopt;
  if (image.width % 2 != 0 || (nv12 && image.height % 2 != 0)) return std::nullopt;
  return FrameImage{image.data, image.format, image.width, image.height, image.stride};
}

}  // namespace

bool HasSoundLayout(const KoExpVimaImage& image, int32_t bytesPerPixel) {
  return image.flags == 0 && AllZero(image.reserved) && image.data != nullptr && image.width > 0 &&
         image.width <= kMaxImageSide && image.height > 0 && image.height <= kMaxImageSide &&
         static_cast<int64_t>(image.stride) >= static_cast<int64_t>(image.width) * bytesPerPixel;
}

std::optional<FramePair> ReadFramePair(const KoExpVimaImage& input, const KoExpVimaImage& output) {
  const std::optional<FrameImage> in = ReadFrame(input);
  const std::optional<FrameImage> out = ReadFrame(output);
  if (!in || !out) return std::nullopt;
  if (in->format != out->format || in->width != out->width || in->height != out->height) {
    return std::nullopt;
  }
  return FramePair{*in, *out};
}

}  // namespace koexp_standin
