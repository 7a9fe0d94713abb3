// The segmentation payload, with a copy of the background image when one is needed.
#include <cstring>

#include "config_reader.h"
#include "image_record.h"
#include "zero_bytes.h"

namespace koexp_standin {
namespace {

// Turns a raw segmentation payload into checked settings, or into nothing when a field is out of
// range. The fields are copied out and judged first, then the packed word is split, and last a
// needed background is copied into memory the settings own. An unusable background refuses the
// whole payload.
constexpr uint32_t kPackedZeroBits = 0xFFF00F00u;  // bits 8-11 and 20-31

std::shared_ptr<const BackgroundImage> CopyBackground(const KoExpVimaImage* record) {
  if (record == nullptr) return nullptr;
  KoExpVimaImage image;
  std::memcpy(&image, record, sizeof image);
  // Checked before any pixel is read, since the sizes and offsets below come from these fields.
  if (image.format != kKoExpFormatBgra || !HasSoundLayout(image, 4)) return nullptr;
  auto copy = std::make_shared<BackgroundImage>();
  copy->width = image.width;
  copy->height = image.height;
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  copy->pixels.resize(rowBytes * static_cast<size_t>(image.height));
  // Padding is dropped: at width 100 and stride 512, 400 bytes of each row are kept.
  for (int32_t row = 0; row < image.height; ++row) {
    std::memcpy(copy->pixels.data() + rowBytes * static_cast<size_t>(row),
                image.data + static_cast<size_t>(image.stride) * static_cast<size_t>(row),
                rowBytes);
  }
  return copy;
}

}  // namespace

std::optional<SegmentationSettings> ReadSegmentation(const void* payload) {
  KoExpSegmentationPayload fields;
  // A byte copy needs no alignment, but the payload must be non-null and fully readable.
  std::memcpy(&fields, payload, sizeof fields);
  if (fields.enable > 1 || (fields.mode != 1 && fields.mode != 2) ||
      (fields.effect != kKoExpSegmentationBlur &&
       fields.effect != kKoExpSegmentationBackgroundImage) ||
      (fields.packed & kPackedZeroBits) != 0 || !AllZero(fields.reserved)) {
    return std::nullopt;
  }
  SegmentationSettings settings;
  settings.enable = fields.enable == 1;
  settings.mode = fields.mode;
  settings.effect = fields.effect;
  // For example, 0x00023040 gives a blurStrength of 64 and an extra of 35.
  settings.blurStrength = static_cast<uint8_t>(fields.packed & 0xFFu);
  settings.extra = static_cast<uint8_t>((fields.packed >> 12) & 0xFFu);
  // The image is read only when it is shown: otherwise the pointer may be anything.
  if (settings.enable && settings.effect == kKoExpSegmentationBackgroundImage) {
    settings.background = CopyBackground(fields.background);
    if (!settings.background) return std::nullopt;
  }
  return settings;
}

}  // namespace koexp_standin
