// The effects key and its two values as a new install leaves them.
#include "entry/win32/effects_settings.h"

#include <windows.h>

#include "engine/config/win32/registry_key.h"
#include "os/win32/unique_handle.h"

namespace entry::win32 {

// One call opens the key or creates it; each value is then written only if it is missing, so
// running this again changes nothing. The steps are not undone: a failure on the second name
// leaves the key and the first value in place.
uint32_t CreateEffectsSettings() {
  kernel::win32::UniqueRegistryKey key;
  LSTATUS status =
      ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, config::win32::kEffectsKeyPath, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.put(), nullptr);
  if (status != ERROR_SUCCESS) return static_cast<uint32_t>(status);
  for (const char* name : {"KoSDKEffectEnum", "kelpie_Dbg"}) {
    // With no buffers passed, this asks only whether the name exists: a value of any type or
    // content counts as present and is kept.
    status = ::RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS) continue;
    if (status != ERROR_FILE_NOT_FOUND) return static_cast<uint32_t>(status);
    const DWORD zero = 0;
    status = ::RegSetValueExA(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                              sizeof zero);
    if (status != ERROR_SUCCESS) return static_cast<uint32_t>(status);
  }
  return 0;
}

}  // namespace entry::win32
