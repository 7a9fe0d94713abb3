// One automatic tuning session, from the target's name to its teardown, over the few
// operating-system services it needs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "power/nexa_session.h"
#include "tuning/prefmax_restore.h"
#include "tuning/session_services.h"
#include "tuning/session_stop.h"

namespace gearbox {

// What the system allows a console control handler before it ends the process on a closed
// console, a log-off or a shutdown, with a margin.
inline constexpr std::chrono::milliseconds kEndOfProcessBudget{4000};

struct TuningSessionState {
  std::string TargetProcessName;
  uint32_t TargetProcessId = 0;
  std::atomic<bool> ExitRequested{false};
  SessionStop Stop;
  // PrefMax put back by an event that ends the process before the teardown has run.
  PrefMaxRestore Restore;
  // Set while a session runs: everything here is that session's.
  std::atomic<bool> Running{false};
  // How long such an event waits for the teardown; only tests, whose framework fakes take
  // their time on purpose, shorten it, before any session starts.
  std::chrono::milliseconds EndOfProcessBudget = kEndOfProcessBudget;
};

// The session's process-wide values.
extern TuningSessionState SessionState;

// The console control handler's decision. Ctrl-C (0) asks the session to end after its
// current sample and is handled. Ctrl-Break (1), a closed console (2), a log-off (5) and a
// shutdown (6) end the process once the handler returns: a running session is ended at once
// and its teardown awaited (within the budget), PrefMax put back by the handler itself when
// the teardown has not run by then (a framework call that outlasts the budget), before the
// event is left to the next handler. Every other event is left to the next handler at once.
bool HandleConsoleCtrl(uint32_t controlType);

// What a running session does when the user's session ends, as told through its
// end-session watch (SessionServices::endSession). A sign-out or a shutdown that goes ahead
// (`ending` true) ends the process once this returns: as for a closed console, the session
// is ended at once, its teardown awaited within the budget and PrefMax put back when it is
// late. A cancelled one (`ending` false) changes nothing.
void HandleEndSession(bool ending);

// The line a session that starts while another runs in the process is refused with.
inline constexpr char kSessionRunningLine[] =
    "A tuning session is already running in this process\n";

// The line a session prints, once, when no end-session watch can be made.
inline constexpr char kNoEndSessionWatchLine[] =
    "Unable to create the end-session window: a sign-out or shutdown will not restore PrefMax\n";

// Runs a session for `processName` (an executable name such as Spaceship.exe), with the CSV
// log when `csvSwitch` is "1", on the framework session `nexa`, which it opens and closes. -1 when
// it stopped during its checks and start (or could not run its sampling), 0 when it ran and was
// torn down. An exception of any kind is reported on standard output and gives -1, after the
// teardown of whatever the session had opened. One session at a time: while one runs, another
// is refused at once with kSessionRunningLine and -1, touching nothing.
int32_t RunTuningSession(std::string processName, std::string csvSwitch,
                         const SessionServices& services, NexaSession& nexa) noexcept;

}  // namespace gearbox
