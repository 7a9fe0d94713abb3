// One automatic tuning session, from the target's name to its teardown, over the few
// operating-system services it needs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "frame_metrics.h"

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
};

// The session's process-wide values.
extern TuningSessionState SessionState;

// The console control handler's decision: Ctrl-C (0) asks the session to end and is
// handled; every other event is left to the next handler.
bool HandleConsoleCtrl(uint32_t controlType);

// Runs a session for `processName` (an executable name such as Spaceship.exe), with the CSV
// log when `csvSwitch` is "1". -1 when it stopped during its checks and start (or could not
// run its sampling), 0 when it ran and was torn down.
int32_t RunTuningSession(std::string processName, std::string csvSwitch, SessionSystem& system);

}  // namespace gearbox
