// The lighting adjustment payload.
#include <cstring>

#include "config_reader.h"
#include "zero_bytes.h"

namespace koexp_standin {

// Copies the payload to a local record, so its pointer needs no particular alignment, then
// validates every field before building settings.
std::optional<LightingSettings> ReadLighting(const void* payload) {
  KoExpLightingPayload fields;
  std::memcpy(&fields, payload, sizeof fields);
  // The mask accepts 255 but refuses 256, before the narrowing below could turn it into 0.
  if (fields.enable > 1 || (fields.mode != 0 && fields.mode != kKoExpLightingManual) ||
      (static_cast<uint32_t>(fields.level) & ~0xFFu) != 0 || !AllZero(fields.reserved)) {
    return std::nullopt;
  }
  return LightingSettings{fields.enable == 1, fields.mode, static_cast<uint8_t>(fields.level)};
}

}  // namespace koexp_standin
