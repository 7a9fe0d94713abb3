// A service for the installer's tests under the control manager, scripted from its command
// line. It shows itself running from its start's first moment and takes no control while
// its start is held, as lumorahost does while its start works; and it can fail its first
// stops, going back to running, as lumorahost does when a thread has not ended in time.
//   scripted-service.exe [--hold-start EVENT] [--fail-stops N] [--end-on EVENT]
// --hold-start: the start ends once the test sets its named event EVENT.
// --fail-stops: the first N stops fail.
// --end-on: the service stops by itself once the test sets its named event EVENT (Wine's
// control manager sends a service one stop per run, so a service whose stop failed is
// ended this way).
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "os/win32/unique_handle.h"

namespace {

using kernel::win32::UniqueKernelHandle;

// What the control manager's entries share: they take no context of their own.
struct ScriptedService {
  std::wstring holdStartEvent;
  std::wstring endOnEvent;
  std::atomic<int> stopsToFail{0};
  UniqueKernelHandle stopped;  // set by the stop that succeeds
  SERVICE_STATUS_HANDLE status = nullptr;
};

ScriptedService& Service() {
  static ScriptedService service;
  return service;
}

void Report(DWORD state, DWORD controlsAccepted) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = controlsAccepted;
  ::SetServiceStatus(Service().status, &status);
}

VOID WINAPI Control(DWORD control) {
  if (control != SERVICE_CONTROL_STOP) return;
  Report(SERVICE_STOP_PENDING, 0);
  if (Service().stopsToFail.fetch_sub(1) > 0) {
    Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP);
    return;
  }
  ::SetEvent(Service().stopped.get());
}

VOID WINAPI Main(DWORD argc, LPWSTR* argv) {
  ScriptedService& service = Service();
  service.status = ::RegisterServiceCtrlHandlerW(argc > 0 ? argv[0] : L"", Control);
  if (service.status == nullptr) return;
  Report(SERVICE_RUNNING, 0);
  if (!service.holdStartEvent.empty()) {
    const UniqueKernelHandle held(::OpenEventW(SYNCHRONIZE, FALSE, service.holdStartEvent.c_str()));
    if (held) ::WaitForSingleObject(held.get(), INFINITE);
  }
  Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP);
  const UniqueKernelHandle end(service.endOnEvent.empty()
                                   ? nullptr
                                   : ::OpenEventW(SYNCHRONIZE, FALSE, service.endOnEvent.c_str()));
  const HANDLE ends[] = {service.stopped.get(), end.get()};
  ::WaitForMultipleObjects(end ? 2 : 1, ends, FALSE, INFINITE);
  Report(SERVICE_STOPPED, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ScriptedService& service = Service();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::wcscmp(argv[i], L"--hold-start") == 0) {
      service.holdStartEvent = argv[i + 1];
    } else if (std::wcscmp(argv[i], L"--fail-stops") == 0) {
      service.stopsToFail = std::wcstol(argv[i + 1], nullptr, 10);
    } else if (std::wcscmp(argv[i], L"--end-on") == 0) {
      service.endOnEvent = argv[i + 1];
    } else {
      return ERROR_INVALID_PARAMETER;
    }
  }
  service.stopped.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!service.stopped) return static_cast<int>(::GetLastError());
  wchar_t name[] = L"LumoraSvc";
  const SERVICE_TABLE_ENTRYW table[] = {{name, Main}, {nullptr, nullptr}};
  return ::StartServiceCtrlDispatcherW(table) ? 0 : static_cast<int>(::GetLastError());
}
