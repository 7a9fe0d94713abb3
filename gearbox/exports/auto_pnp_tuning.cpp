// The AutoPnPTuning export: a tuning session on the Win32 console for a host that passes
// its arguments as Microsoft's compiler passes std::string by value, with the console
// control handler that Ctrl-C and a closing console reach (and a log-off and a shutdown in a
// process without user32.dll), its removal when the library is unloaded, and the hidden
// window through which a log-off and a shutdown reach a process with user32.dll.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "gearbox.h"

#include "exports/dll_session.h"
#include "exports/std_string_argument.h"
#include "exports/win32/process_memory_reader.h"
#include "exports/win32/runtime_heaps.h"
#include "tuning/tuning_session.h"
#include "tuning/win32/console_screen.h"
#include "tuning/win32/end_session_window.h"
#include "tuning/win32/framewatch_metrics.h"
#include "tuning/win32/process_lookup.h"

namespace gearbox {
namespace {

std::atomic<bool> handlerRegistered{false};

BOOL WINAPI OnConsoleCtrl(DWORD controlType) {
  return HandleConsoleCtrl(controlType) ? TRUE : FALSE;
}

class Win32TimerResolution final : public TimerResolution {
 public:
  bool RequestTimerResolution(uint32_t ms) override {
    return ::timeBeginPeriod(ms) == TIMERR_NOERROR;
  }
};

class Win32StatusConsole final : public StatusConsole {
 public:
  bool InitConsole() override { return gearbox::InitConsole(); }
  void ShowStatus(FW_STATUS status) override { gearbox::ShowStatus(status); }
};

class ToolhelpProcessLookup final : public ProcessLookup {
 public:
  uint32_t FindProcessByName(const std::string& name) override {
    return gearbox::FindProcessByName(name);
  }
};

class Win32CtrlHandler final : public CtrlHandlerRegistration {
 public:
  bool RegisterCtrlHandler() override {
    // Stays registered after the session, so a later Ctrl-C is still taken by it.
    if (handlerRegistered.load()) return true;
    if (!::SetConsoleCtrlHandler(OnConsoleCtrl, TRUE)) return false;
    handlerRegistered.store(true);
    return true;
  }
};

class StdThreadRunner final : public ThreadRunner {
 public:
  bool RunThread(const std::function<void()>& body) override {
    try {
      std::thread sampling(body);
      sampling.join();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
};

}  // namespace
}  // namespace gearbox

// The arguments are std::string objects of Microsoft's layout, passed as the addresses of
// the caller's temporaries and destroyed here (include/gearbox.h).
extern "C" int32_t AutoPnPTuning(GearboxStdString* process_name_arg, GearboxStdString* csv_switch) {
  const gearbox::ProcessMemoryReader memory;
  // Lives until both arguments are destroyed: it keeps ucrtbase.dll loaded until then.
  gearbox::RuntimeHeaps heap;
  return gearbox::RunWithStdStringArguments(
      process_name_arg, csv_switch, memory, heap,
      [](std::string processName, std::string csvSwitch) {
        gearbox::Win32TimerResolution timer;
        gearbox::Win32StatusConsole console;
        gearbox::ToolhelpProcessLookup processes;
        gearbox::Win32CtrlHandler ctrlHandler;
        gearbox::StdThreadRunner threads;
        gearbox::EndSessionWindowWatcher endSession;
        const gearbox::SessionServices services{timer,       console, processes,
                                                ctrlHandler, threads, gearbox::FramewatchMetrics(),
                                                endSession};
        return gearbox::RunTuningSession(std::move(processName), std::move(csvSwitch), services,
                                         gearbox::DllSession());
      });
}

// Once the library is unloaded its handler would point at nothing: a later Ctrl-C in the
// host would crash it. Remove the handler when the host unloads the library (at process
// exit nothing is unloaded and nothing needs removing).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr && gearbox::handlerRegistered.load()) {
    ::SetConsoleCtrlHandler(gearbox::OnConsoleCtrl, FALSE);
  }
  return TRUE;
}
