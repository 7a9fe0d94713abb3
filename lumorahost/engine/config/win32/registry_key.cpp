// Reading the 32-bit values of registry keys.
#include "engine/config/win32/registry_key.h"

#include "engine/config/registry_words.h"

namespace config::win32 {

// Queries one value into a four-byte buffer and leaves the verdict on its type and size to
// RegistryWord.
static_assert(kRegistryBinary == REG_BINARY && kRegistryDword == REG_DWORD);

std::optional<uint32_t> QueryRegistryWord(HKEY key, const char* name) {
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status =
      ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  // Data longer than four bytes ends here with ERROR_MORE_DATA, before its type is considered.
  if (status != ERROR_SUCCESS) return std::nullopt;
  return RegistryWord(type, size, value);
}

}  // namespace config::win32
