// The event-log sources in the registry, and the installer's steps over them.
#include "entry/win32/event_sources.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "entry/failure_line.h"
#include "os/win32/unique_handle.h"

namespace entry::win32 {

namespace {

using kernel::win32::UniqueRegistryKey;

// Keeps each event-log source as a registry key under kEventLogKey in HKEY_LOCAL_MACHINE. This
// class creates or deletes one key at a time, while the two free functions below go through
// kEventSources on whichever EventSources they are given. Both carry on after a refusal and write
// it to `out`, but only registration also returns a code.
class RegistryEventSources final : public EventSources {
 public:
  uint32_t Register(const wchar_t* source, const wchar_t* messageFile) override {
    UniqueRegistryKey key;
    const std::wstring path = std::wstring(kEventLogKey) + source;
    // Opens the key if it already exists, so registering again overwrites its values.
    LSTATUS status = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                       KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status == ERROR_SUCCESS) {
      // The size is in bytes and includes the terminating null: a path of 10 characters gives (10
      // + 1) * 2 = 22.
      status =
          ::RegSetValueExW(key.get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                           reinterpret_cast<const BYTE*>(messageFile),
                           static_cast<DWORD>((std::wcslen(messageFile) + 1) * sizeof(wchar_t)));
    }
    if (status == ERROR_SUCCESS) {
      const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
      status = ::RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&types), sizeof types);
    }
    return static_cast<uint32_t>(status);
  }

  uint32_t Unregister(const wchar_t* source) override {
    const std::wstring path = std::wstring(kEventLogKey) + source;
    const LSTATUS status = ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    // A missing key counts as removed, so a removal can be repeated.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<uint32_t>(status);
  }
};

}  // namespace

EventSources& SystemEventSources() {
  static RegistryEventSources sources;
  return sources;
}

uint32_t RegisterEventSources(EventSources& sources, const wchar_t* messageFile,
                              std::wostream& out) {
  uint32_t first = 0;
  for (const wchar_t* source : kEventSources) {
    if (const uint32_t code = sources.Register(source, messageFile)) {
      WriteFailure(out, L"RegisterEventSource", code);
      // Later refusals are written but do not replace the first: codes 5 and then 2 return 5.
      if (first == 0) first = code;
    }
  }
  return first;
}

void UnregisterEventSources(EventSources& sources, std::wostream& out) {
  for (const wchar_t* source : kEventSources) {
    if (const uint32_t code = sources.Unregister(source)) {
      WriteFailure(out, L"UnregisterEventSource", code);
    }
  }
}

}  // namespace entry::win32
