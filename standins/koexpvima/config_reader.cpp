// The configuration header: a known type, its zero fields, a payload of the type's size.
#include "config_reader.h"

#include <utility>

namespace koexp_standin {
namespace {

// Turns a raw configuration record into an EffectUpdate. ReadConfig checks the header, then
// compares payloadSize with the struct of the given type, and only then calls that type's reader,
// which gets a bare pointer and cannot check the length itself. Update wraps the settings in the
// variant and passes an empty result on, so a refusal at any stage comes out as nullopt.
template <class Settings>
std::optional<EffectUpdate> Update(std::optional<Settings> settings) {
  if (!settings) return std::nullopt;
  return EffectUpdate(std::move(*settings));
}

}  // namespace

std::optional<EffectUpdate> ReadConfig(const KoExpVimaConfig& config) {
  if (config.reserved0 != 0 || config.reserved1 != 0 || config.payload == nullptr) {
    return std::nullopt;
  }
  switch (config.type) {
    case kKoExpConfigSegmentation:
      // The size must match exactly: a longer payload is refused just like a shorter one.
      if (config.payloadSize != sizeof(KoExpSegmentationPayload)) return std::nullopt;
      return Update(ReadSegmentation(config.payload));
    case kKoExpConfigAutoFraming:
      if (config.payloadSize != sizeof(KoExpAutoFramingPayload)) return std::nullopt;
      return Update(ReadFraming(config.payload));
    case kKoExpConfigFaceBeauty:
      if (config.payloadSize != sizeof(KoExpFaceBeautyPayload)) return std::nullopt;
      return Update(ReadFaceBeauty(config.payload));
    case kKoExpConfigLighting:
      if (config.payloadSize != sizeof(KoExpLightingPayload)) return std::nullopt;
      return Update(ReadLighting(config.payload));
    default:
      return std::nullopt;
  }
}

}  // namespace koexp_standin
