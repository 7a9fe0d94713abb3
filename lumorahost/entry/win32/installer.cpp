// Installing and removing the service.
#include "entry/win32/installer.h"

#include <string>

#include "entry/failure_line.h"
#include "entry/service_removal.h"
#include "entry/win32/control_manager_service.h"
#include "entry/win32/effects_settings.h"
#include "os/win32/unique_handle.h"

namespace entry::win32 {

namespace {

using kernel::win32::UniqueServiceHandle;

// Fills one restart action per delay and hands them over through `configWriter`. It returns
// nothing, so a refusal is written to `out` and cannot fail the install.
void SetRecovery(ServiceConfigWriter& configWriter, SC_HANDLE service, std::wostream& out) {
  SC_ACTION actions[std::size(kRestartDelaysMs)];
  for (size_t i = 0; i < std::size(kRestartDelaysMs); ++i) {
    // Action i answers failure i + 1: the first restarts after 5000 ms, the second after 30000,
    // the third after 60000. The control manager repeats the last action for further failures, so
    // a fourth within the reset period also waits 60000 ms.
    actions[i] = SC_ACTION{SC_ACTION_RESTART, kRestartDelaysMs[i]};
  }
  SERVICE_FAILURE_ACTIONSW failure{};
  failure.dwResetPeriod = kFailureResetSeconds;
  failure.cActions = static_cast<DWORD>(std::size(actions));
  failure.lpsaActions = actions;
  // Without this flag the actions run only when the process dies without reporting that it
  // stopped; with it they also run after a stop that reports an error code.
  SERVICE_FAILURE_ACTIONS_FLAG flag{TRUE};
  // The flag is written only once the actions are accepted, and the first refusal ends the
  // condition, so the last error read below belongs to the write that failed.
  if (!configWriter.Write(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure) ||
      !configWriter.Write(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag)) {
    WriteFailure(out, L"ChangeServiceConfig2", ::GetLastError());
  }
}

}  // namespace

uint32_t InstallService(ServiceConfigWriter& configWriter, EventSources& sources,
                        std::wostream& out) {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A path that does not fit is cut and the return value is the buffer's size: with MAX_PATH at
  // 260, 259 characters pass and 260 are refused.
  if (length == 0 || length >= MAX_PATH) {
    return WriteFailure(out, L"GetModuleFileName",
                        length == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER);
  }
  const UniqueServiceHandle manager(
      ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (!manager) return WriteFailure(out, L"OpenSCManager", ::GetLastError());

  // The quotes keep a path with spaces from being read as a program and its arguments.
  const std::wstring imagePath = L"\"" + std::wstring(path) + L"\"";
  // Beside query status, the handle needs to change the configuration and to start the
  // service, for the recovery settings and their restart actions.
  const UniqueServiceHandle service(
      ::CreateServiceW(manager.get(), kServiceName, kDisplayName,
                       SERVICE_QUERY_STATUS | SERVICE_CHANGE_CONFIG | SERVICE_START,
                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                       imagePath.c_str(), nullptr, nullptr, L"", kServiceAccount, nullptr));
  // A service already registered under this name is refused here, so a second install leaves its
  // recovery settings, sources and effects key untouched.
  if (!service) return WriteFailure(out, L"CreateService", ::GetLastError());

  SetRecovery(configWriter, service.get(), out);
  // The sources get the bare `path`, since they need a file name and not a command line. A refusal
  // returns before the effects key is made.
  if (const uint32_t code = RegisterEventSources(sources, path, out)) {
    out << kServiceName
        << L" is installed, but its event sources are incomplete: Event Viewer shows their "
           L"entries without text.\n";
    return code;
  }
  if (const uint32_t code = CreateEffectsSettings()) {
    WriteFailure(out, L"RegCreateKeyEx", code);
    out << kServiceName
        << L" is installed, but HKLM\\SOFTWARE\\Norvane\\Display\\DMFT could not be made: the "
           L"service selects no effect until it exists.\n";
    return code;
  }
  out << kServiceName << L" is installed.\n";
  return 0;
}

uint32_t RemoveService(EventSources& sources, std::wostream& out) {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return WriteFailure(out, L"OpenSCManager", ::GetLastError());
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (!service) return WriteFailure(out, L"OpenService", ::GetLastError());
  // It borrows the handle, so it is declared after `service` and destroyed before the handle
  // closes.
  ControlManagerService installed(service.get(), sources, out);
  return StopAndDelete(installed, kServiceName, out);
}

}  // namespace entry::win32
