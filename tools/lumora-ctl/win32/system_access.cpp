// lumora-ctl's calls into Windows.
#include "win32/system_access.h"

#include <windows.h>

#include "ctl_messages.h"
#include "frames/live_state_access.h"
#include "unique_handle.h"
#include "win32/system_error_text.h"

namespace lumora_ctl::win32 {

namespace {

using win32_handles::UniqueKernelHandle;
using win32_handles::UniqueMappedView;
using win32_handles::UniqueRegistryKey;
using win32_handles::UniqueServiceHandle;

// Asks Windows for the service's state and its live record, and writes the selection to the
// registry. The two reading functions turn failures into text for the user, naming the step and
// the error number through Failed, whereas WriteSelection returns the bare code. No handle is kept
// between calls: owning wrappers close them on every return path. The service is reached through
// the control manager, and its record through a named file mapping.
const char* StateWord(DWORD state) {
  switch (state) {
    case SERVICE_STOPPED:
      return "stopped";
    case SERVICE_START_PENDING:
      return "starting";
    case SERVICE_STOP_PENDING:
      return "stopping";
    case SERVICE_RUNNING:
      return "running";
    case SERVICE_CONTINUE_PENDING:
      return "continuing";
    case SERVICE_PAUSE_PENDING:
      return "pausing";
    case SERVICE_PAUSED:
      return "paused";
    default:
      return "in an unknown state";
  }
}

std::string Described(DWORD error) { return tool_text::win32::SystemError(error); }

}  // namespace

std::string ServiceState() {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return ServiceStateFailure(ServiceStep::OpenManager, Described(::GetLastError()));
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_STATUS));
  if (!service) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST)
      return std::string(kServiceName) + " is not installed";
    return ServiceStateFailure(ServiceStep::OpenService, Described(error));
  }
  SERVICE_STATUS status{};
  if (!::QueryServiceStatus(service.get(), &status)) {
    return ServiceStateFailure(ServiceStep::QueryStatus, Described(::GetLastError()));
  }
  return std::string(kServiceName) + " is " + StateWord(status.dwCurrentState);
}

LiveStateRead ReadLiveState() {
  LiveStateRead read;
  const UniqueKernelHandle mapping(
      ::OpenFileMappingA(FILE_MAP_READ, FALSE, LUMORA_LIVE_STATE_NAME));
  if (!mapping) {
    const DWORD error = ::GetLastError();
    read.absent = error == ERROR_FILE_NOT_FOUND
                      ? "none (the service is not running, or publishes no live state)"
                      : LiveStateFailure(LiveStateStep::Open, Described(error));
    return read;
  }
  const UniqueMappedView view(
      ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, LUMORA_LIVE_STATE_BYTES));
  if (!view) {
    read.absent = LiveStateFailure(LiveStateStep::Map, Described(::GetLastError()));
    return read;
  }
  const auto* words = static_cast<const uint32_t*>(view.get());
  const uint32_t version = words[0];
  if (version != LUMORA_LIVE_STATE_VERSION) {
    read.absent = "of version " + std::to_string(version) + ", which this lumora-ctl (version " +
                  std::to_string(LUMORA_LIVE_STATE_VERSION) + ") does not read";
    return read;
  }
  LumoraLiveState record{};
  if (!live_state::Read(words, record)) {
    read.absent = "always being written (the service may have ended while writing it)";
    return read;
  }
  read.record = record;
  return read;
}

uint32_t WriteSelection(uint32_t word, bool& created) {
  HKEY opened = nullptr;
  DWORD disposition = 0;
  LSTATUS status = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEffectsKey, 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &opened, &disposition);
  if (status != ERROR_SUCCESS) return static_cast<uint32_t>(status);
  created = disposition == REG_CREATED_NEW_KEY;
  const UniqueRegistryKey key(opened);
  const DWORD value = word;
  status = ::RegSetValueExA(key.get(), kSelectionValue, 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&value), sizeof value);
  return static_cast<uint32_t>(status);
}

}  // namespace lumora_ctl::win32
