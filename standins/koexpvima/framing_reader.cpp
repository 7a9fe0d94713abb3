// The auto framing payload: its type and rooms are kept as given.
#include <cmath>
#include <cstring>

#include "config_reader.h"
#include "zero_bytes.h"

namespace koexp_standin {

std::optional<FramingSettings> ReadFraming(const void* payload) {
  KoExpAutoFramingPayload fields;
  std::memcpy(&fields, payload, sizeof fields);
  if (fields.enable > 1 || !std::isfinite(fields.scale) || fields.scale < 0.0 ||
      !AllZero(fields.reserved)) {
    return std::nullopt;
  }
  return FramingSettings{fields.enable == 1, fields.type, fields.scale, fields.rooms};
}

}  // namespace koexp_standin
