// lumorahost.exe: with -install or -remove it registers or removes the service and ends;
// without a switch it prints its usage and runs as the service LumoraSvc under the
// control manager.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "diagnostics/log_message.h"
#include "entry/command_line.h"
#include "entry/win32/installer.h"
#include "service/effects_service.h"
#include "service/win32/service_entry.h"
#include "service/win32/windows_effects_host.h"

namespace {

int RunAsService() {
  std::wprintf(L"%ls", entry::kUsage);
  std::fflush(stdout);
  try {
    // The host's state holds the frame buffers: allocated here, once for the process.
    service::win32::WindowsEffectsHost host;
    // Every message from here on goes to the event log.
    DiagnosticMode.store(1);
    CSampleService service(entry::win32::kServiceName, host.State(), host.System(), host.Watcher());
    ActiveService.store(&service);
    wchar_t name[] = L"LumoraSvc";
    const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceEntry}, {nullptr, nullptr}};
    if (!::StartServiceCtrlDispatcherW(table)) {
      std::wprintf(L"Service failed to run w/err 0x%08lx\n",
                   static_cast<unsigned long>(::GetLastError()));
    }
    ActiveService.store(nullptr);
    // A thread that a failed start or stop gave up on may still use the service and the
    // host's state: the process ends here, without destroying them, and the system closes
    // what the thread holds.
    if (service.ThreadsLeftRunning()) std::_Exit(static_cast<int>(service::kErrorTimeout));
    return 0;
  } catch (const service::SystemFailure& failure) {
    return static_cast<int>(failure.Code());
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  switch (entry::ParseCommandLine(argc, argv)) {
    case entry::Action::Install:
      return static_cast<int>(
          entry::win32::InstallService(entry::win32::SystemServiceConfigWriter(),
                                       entry::win32::SystemEventSources(), std::wcout));
    case entry::Action::Remove:
      return static_cast<int>(
          entry::win32::RemoveService(entry::win32::SystemEventSources(), std::wcout));
    case entry::Action::End:
      return 0;
    case entry::Action::RunService:
      break;
  }
  return RunAsService();
}
