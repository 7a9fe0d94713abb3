// lumora-foreground: the effects service's start and stop outside the control manager,
// for development and tests. The diagnostic messages go to this console, and so do the
// service's event-log entries, each as one line "<source>: <text>". It runs until Ctrl-C,
// the console closing, or the end of its standard input. Exit code: 0 after a clean
// stop; a failed start's code; 1 when the stop failed (the process then ends with any
// thread that did not).
#include <windows.h>

#include <cstdio>
#include <string>

#include "diagnostics/event_log.h"
#include "diagnostics/log_message.h"
#include "diagnostics/standard_output.h"
#include "os/awaitable_thread.h"
#include "os/event.h"
#include "service/effects_service.h"
#include "service/win32/windows_effects_host.h"

namespace {

class ConsoleEventLog final : public diagnostics::EventLogWriter {
 public:
  bool WriteNarrow(const char* source, const diagnostics::EventEntry<char>& entry) override {
    diagnostics::WriteStandardOutput((std::string(source) + ": " + entry.second + "\n").c_str());
    return true;
  }
  bool WriteWide(const wchar_t* source, const diagnostics::EventEntry<wchar_t>& entry) override {
    diagnostics::WriteStandardOutput((std::wstring(source) + L": " + entry.second + L"\n").c_str());
    return true;
  }
};

// The end of the run: Ctrl-C, Ctrl-Break, the console closing, or the end of the input.
kernel::Event endRequested;

BOOL WINAPI OnConsoleControl(DWORD) {
  endRequested.Set();
  return TRUE;
}

int Run() {
  ConsoleEventLog consoleLog;
  diagnostics::UseEventLog(&consoleLog);
  DiagnosticMode.store(0);
  endRequested = kernel::Event::CreateUnnamed(kernel::EventReset::Manual);
  if (!endRequested || !::SetConsoleCtrlHandler(OnConsoleControl, TRUE)) {
    std::fprintf(stderr, "lumora-foreground: cannot watch for the end of the run (%lu)\n",
                 ::GetLastError());
    return 1;
  }

  service::win32::WindowsEffectsHost host;
  CSampleService service(L"LumoraSvc", host.State(), host.System(), host.Watcher());
  ActiveService.store(&service);
  service.HandleStart(0, nullptr);
  if (service.Status().dwCurrentState == service::kStateStopped) {
    ActiveService.store(nullptr);
    return static_cast<int>(service.Status().dwWin32ExitCode);
  }

  threads::AwaitableThread inputWatch;
  uint32_t error = 0;
  inputWatch.Start(
      [] {
        char buffer[256];
        DWORD got = 0;
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        while (::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        }
        endRequested.Set();
      },
      error);
  endRequested.Wait(kernel::kWaitForever);

  service.HandleStop();
  ActiveService.store(nullptr);
  if (service.Status().dwCurrentState != service::kStateStopped) {
    std::fprintf(stderr, "lumora-foreground: the service did not stop; the process ends.\n");
    return 1;
  }
  return 0;
}

}  // namespace

int wmain() {
  try {
    const int code = Run();
    std::fflush(stdout);
    // A thread the stop gave up on, or the input watch still reading, ends with the
    // process.
    ::ExitProcess(static_cast<UINT>(code));
  } catch (const service::SystemFailure& failure) {
    std::fprintf(stderr, "lumora-foreground: the service cannot be made (%u)\n", failure.Code());
    return static_cast<int>(failure.Code());
  }
}
