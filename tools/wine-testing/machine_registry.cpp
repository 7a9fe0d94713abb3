// Writing machine registry values for tests.
#include "machine_registry.h"

#include <windows.h>

#include "unique_handle.h"

namespace wine_testing {

// Opens the key under HKEY_LOCAL_MACHINE, creating it and any missing parents, with no more access
// than setting values needs, then writes the number as a REG_DWORD. The handle's owner closes it
// on both returns.
bool SetMachineDword(const char* key, const char* name, uint32_t value) {
  win32_handles::UniqueRegistryKey handle;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        handle.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD word = value;
  const LSTATUS status = ::RegSetValueExA(handle.get(), name, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&word), sizeof word);
  return status == ERROR_SUCCESS;
}

}  // namespace wine_testing
