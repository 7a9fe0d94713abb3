// Writing machine registry values for tests.
#include "machine_registry.h"

#include <windows.h>

namespace wine_testing {

bool SetMachineDword(const char* key, const char* name, uint32_t value) {
  HKEY handle = nullptr;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD word = value;
  const LSTATUS status = ::RegSetValueExA(handle, name, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&word), sizeof word);
  ::RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace wine_testing
