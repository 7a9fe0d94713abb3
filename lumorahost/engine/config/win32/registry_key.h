// Owned registry keys, and the 32-bit settings read from them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "os/win32/unique_handle.h"

namespace config::win32 {

// An open registry key: NULL when absent, released by RegCloseKey.
struct RegistryKeyTraits {
  using pointer = HKEY;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer key);
};

using UniqueRegistryKey = kernel::win32::UniqueHandle<RegistryKeyTraits>;

// The value `name` of `key` read into a 4-byte variable: a REG_DWORD or a 4-byte
// REG_BINARY; nullopt when it is missing, cannot be read, or has another type or size.
std::optional<uint32_t> QueryRegistryWord(HKEY key, const char* name);

}  // namespace config::win32
