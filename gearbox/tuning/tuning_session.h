// One automatic tuning session, from the target's name to its teardown, over the few
// operating-system services it needs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "power/nexa_session.h"
#include "tuning/frame_metrics.h"
#include "tuning/session_stop.h"

namespace gearbox {

// What a session needs of the system. The shipped form is Win32; tests use fakes.
class SessionSystem {
 public:
  virtual ~SessionSystem() = default;
  // Asks for a system timer resolution of `ms`; false when refused.
  virtual bool RequestTimerResolution(uint32_t ms) = 0;
  virtual bool InitConsole() = 0;
  virtual void ShowStatus(FW_STATUS status) = 0;
  // The id of the first process whose executable name equals `name` exactly; 0 for none.
  virtual uint32_t FindProcessByName(const std::string& name) = 0;
  // Adds the session's console control handler; false when it cannot be added.
  virtual bool RegisterCtrlHandler() = 0;
  // Runs `body` on a new thread and waits for it; false when no thread could be started.
  virtual bool RunThread(const std::function<void()>& body) = 0;
  virtual FrameMetrics& Metrics() = 0;
};

struct TuningSessionState {
  std::string TargetProcessName;
  uint32_t TargetProcessId = 0;
  std::atomic<bool> ExitRequested{false};
  SessionStop Stop;
};

// The session's process-wide values.
extern TuningSessionState SessionState;

// What the system allows a console control handler before it ends the process on a closed
// console, a log-off or a shutdown, with a margin.
inline constexpr std::chrono::milliseconds kEndOfProcessBudget{4000};

// The console control handler's decision. Ctrl-C (0) asks the session to end after its
// current sample and is handled. Ctrl-Break (1), a closed console (2), a log-off (5) and a
// shutdown (6) end the process once the handler returns: a running session is ended at once
// and its teardown awaited (within the budget) before the event is left to the next
// handler. Every other event is left to the next handler at once.
bool HandleConsoleCtrl(uint32_t controlType);

// Runs a session for `processName` (an executable name such as Spaceship.exe), with the CSV
// log when `csvSwitch` is "1", on the framework session `nexa`, which it opens and closes. -1 when
// it stopped during its checks and start (or could not run its sampling), 0 when it ran and was
// torn down. An exception of any kind is reported on standard output and gives -1, after the
// teardown of whatever the session had opened.
int32_t RunTuningSession(std::string processName, std::string csvSwitch, SessionSystem& system,
                         NexaSession& nexa) noexcept;

}  // namespace gearbox
