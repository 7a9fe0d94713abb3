// Installing and removing the service.
#include "entry/win32/installer.h"

#include <cstdio>
#include <string>

#include "os/win32/unique_handle.h"

namespace entry::win32 {

namespace {

using kernel::win32::UniqueRegistryKey;
using kernel::win32::UniqueServiceHandle;

// Prints "<what> failed w/err 0x<code>" and hands the code back.
uint32_t Failed(const wchar_t* what, DWORD code) {
  std::wprintf(L"%ls failed w/err 0x%08lx\n", what, static_cast<unsigned long>(code));
  return code;
}

void SetRecovery(ServiceConfigWriter& configWriter, SC_HANDLE service) {
  SC_ACTION actions[std::size(kRestartDelaysMs)];
  for (size_t i = 0; i < std::size(kRestartDelaysMs); ++i) {
    actions[i] = SC_ACTION{SC_ACTION_RESTART, kRestartDelaysMs[i]};
  }
  SERVICE_FAILURE_ACTIONSW failure{};
  failure.dwResetPeriod = kFailureResetSeconds;
  failure.cActions = static_cast<DWORD>(std::size(actions));
  failure.lpsaActions = actions;
  SERVICE_FAILURE_ACTIONS_FLAG flag{TRUE};
  if (!configWriter.Write(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure) ||
      !configWriter.Write(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag)) {
    Failed(L"ChangeServiceConfig2", ::GetLastError());
  }
}

void RegisterEventSources(const wchar_t* executable) {
  for (const wchar_t* source : kEventSources) {
    UniqueRegistryKey key;
    const std::wstring path = std::wstring(kEventLogKey) + source;
    LSTATUS status = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                       KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status == ERROR_SUCCESS) {
      const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
      status =
          ::RegSetValueExW(key.get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                           reinterpret_cast<const BYTE*>(executable),
                           static_cast<DWORD>((std::wcslen(executable) + 1) * sizeof(wchar_t)));
      if (status == ERROR_SUCCESS) {
        status = ::RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&types), sizeof types);
      }
    }
    if (status != ERROR_SUCCESS) Failed(L"RegisterEventSource", static_cast<DWORD>(status));
  }
}

void UnregisterEventSources() {
  for (const wchar_t* source : kEventSources) {
    const std::wstring path = std::wstring(kEventLogKey) + source;
    const LSTATUS status = ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
      Failed(L"UnregisterEventSource", static_cast<DWORD>(status));
    }
  }
}

}  // namespace

uint32_t InstallService(ServiceConfigWriter& configWriter) {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return Failed(L"GetModuleFileName", length == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER);
  }
  const UniqueServiceHandle manager(
      ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (!manager) return Failed(L"OpenSCManager", ::GetLastError());

  // The quotes keep a path with spaces from being read as a program and its arguments.
  const std::wstring imagePath = L"\"" + std::wstring(path) + L"\"";
  // Beside query status, the handle needs to change the configuration and to start the
  // service, for the recovery settings and their restart actions.
  const UniqueServiceHandle service(
      ::CreateServiceW(manager.get(), kServiceName, kDisplayName,
                       SERVICE_QUERY_STATUS | SERVICE_CHANGE_CONFIG | SERVICE_START,
                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                       imagePath.c_str(), nullptr, nullptr, L"", kServiceAccount, nullptr));
  if (!service) return Failed(L"CreateService", ::GetLastError());

  SetRecovery(configWriter, service.get());
  RegisterEventSources(path);
  std::wprintf(L"%ls is installed.\n", kServiceName);
  return 0;
}

uint32_t RemoveService() {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return Failed(L"OpenSCManager", ::GetLastError());
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (!service) return Failed(L"OpenService", ::GetLastError());

  SERVICE_STATUS status{};
  if (::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
    std::wprintf(L"Stopping %ls.", kServiceName);
    std::fflush(stdout);
    ::Sleep(1000);
    while (::QueryServiceStatus(service.get(), &status) &&
           status.dwCurrentState == SERVICE_STOP_PENDING) {
      std::wprintf(L".");
      std::fflush(stdout);
      ::Sleep(1000);
    }
    if (status.dwCurrentState == SERVICE_STOPPED) {
      std::wprintf(L"\n%ls is stopped.\n", kServiceName);
    } else {
      std::wprintf(L"\n%ls failed to stop.\n", kServiceName);
    }
  }

  if (!::DeleteService(service.get())) return Failed(L"DeleteService", ::GetLastError());
  UnregisterEventSources();
  std::wprintf(L"%ls is removed.\n", kServiceName);
  return 0;
}

}  // namespace entry::win32
