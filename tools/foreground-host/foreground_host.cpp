// lumora-foreground: the effects service's start and stop outside the control manager,
// for development and tests. The diagnostic messages go to this console, and so do the
// service's event-log entries, each as one line "<source>: <text>". It runs until Ctrl-C,
// the console closing, or the end of its standard input. Exit code: 0 after a clean
// stop; a failed start's code; 1 when the stop failed (the process then ends with any
// thread that did not); 87 (ERROR_INVALID_PARAMETER) for an argument it does not take.
// --help, -h and /? print the usage on standard output and run nothing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_words.h"
#include "diagnostics/event_log.h"
#include "diagnostics/log_message.h"
#include "diagnostics/standard_output.h"
#include "os/awaitable_thread.h"
#include "os/event.h"
#include "service/effects_service.h"
#include "service/win32/windows_effects_host.h"

namespace {

constexpr char kUsage[] =
    "usage: lumora-foreground\n"
    "       lumora-foreground --help | -h | /?\n"
    "Starts the effects service as the control manager would, with its messages and event-log\n"
    "entries on this console, and stops it at Ctrl-C or the end of standard input. It takes no\n"
    "argument. Exit code: 0 after a clean stop; the system's error code of a start that\n"
    "failed (183: the service runs already, or another process holds the channel's named\n"
    "objects); 1 when the stop failed; 87 for an argument it does not take.\n";

// The argument in UTF-8, for the comparisons of the help switches.
std::string Narrow(const wchar_t* argument) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, argument, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return "";
  std::string narrow(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, argument, -1, narrow.data(), bytes, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(bytes - 1));
  return narrow;
}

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

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Narrow(argv[i]));
  if (tool_text::AnyHelpSwitch(arguments)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!arguments.empty()) {
    std::fprintf(stderr, "lumora-foreground: unknown argument %s\n%s", arguments.front().c_str(),
                 kUsage);
    return ERROR_INVALID_PARAMETER;
  }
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
