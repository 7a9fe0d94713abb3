// Decoding of the registry's 32-bit settings.
#include "engine/config/registry_words.h"

namespace config {

std::optional<uint32_t> RegistryWord(uint32_t type, uint32_t size, uint32_t value) {
  if (type != kRegistryDword && type != kRegistryBinary) return std::nullopt;
  if (size != sizeof value) return std::nullopt;
  return value;
}

DebugSettings DecodeDebugWord(uint32_t word) { return {word & 0xFFFFu, word >> 16}; }

}  // namespace config
