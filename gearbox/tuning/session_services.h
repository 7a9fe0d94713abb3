// What a tuning session needs of the operating system, one interface per concern, and the
// set of them that a session runs on. The shipped forms are Win32; tests use fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tuning/frame_metrics.h"
#include "tuning/fw_status.h"

namespace gearbox {

class TimerResolution {
 public:
  virtual ~TimerResolution() = default;
  // Asks for a system timer resolution of `ms`; false when refused.
  virtual bool RequestTimerResolution(uint32_t ms) = 0;
};

// The status area on the console: bound once, then drawn into by the sampling.
class StatusConsole {
 public:
  virtual ~StatusConsole() = default;
  virtual bool InitConsole() = 0;
  virtual void ShowStatus(FW_STATUS status) = 0;
};

class ProcessLookup {
 public:
  virtual ~ProcessLookup() = default;
  // The id of the first process whose executable name equals `name` exactly; 0 for none.
  virtual uint32_t FindProcessByName(const std::string& name) = 0;
};

class CtrlHandlerRegistration {
 public:
  virtual ~CtrlHandlerRegistration() = default;
  // Adds the session's console control handler; false when it cannot be added.
  virtual bool RegisterCtrlHandler() = 0;
};

class ThreadRunner {
 public:
  virtual ~ThreadRunner() = default;
  // Runs `body` on a new thread and waits for it; false when no thread could be started.
  virtual bool RunThread(const std::function<void()>& body) = 0;
};

// What the session does when the user's session ends: `ending` true for a sign-out or a
// shutdown that goes ahead (the process is ended once this returns), false for one that
// was cancelled.
using EndSessionHandler = void (*)(bool ending);

// A running watch for the end of the user's session; watching stops, and whatever it runs
// on ends, when the object goes.
class EndSessionWatch {
 public:
  virtual ~EndSessionWatch() = default;
};

// A sign-out or a shutdown reaches a process that has loaded user32.dll only through its
// top-level windows, never through its console control handler.
class EndSessionWatcher {
 public:
  virtual ~EndSessionWatcher() = default;
  // Starts watching: `handler` is called, on a thread of the watch, when the user's session
  // ends. Null when no watch can be made (no desktop, no display).
  virtual std::unique_ptr<EndSessionWatch> Watch(EndSessionHandler handler) = 0;
};

// Each must outlive the session that runs on them.
struct SessionServices {
  TimerResolution& timer;
  StatusConsole& console;
  ProcessLookup& processes;
  CtrlHandlerRegistration& ctrlHandler;
  ThreadRunner& threads;
  FrameMetrics& metrics;
  EndSessionWatcher& endSession;
};

}  // namespace gearbox
