// PrefMax put back for a process that the system ends before the tuning session's teardown
// has run: a console event or a sign-out ends the process once its handler returns, and a
// framework call of the sampling thread can outlast the handler's wait for the teardown.
#pragma once

#include <functional>
#include <mutex>

#include "power/nexa_session.h"

namespace gearbox {

class PrefMaxRestore {
 public:
  // From here until Disarm, Restore may put PrefMax back on `nexa`, which must stay open
  // until then.
  void Arm(const NexaSession& nexa);
  // Runs `release`, the session's own teardown of the platform (PrefMax put back, the
  // framework session closed), while no restore and no controller write runs; no restore
  // runs after it.
  void Disarm(const std::function<void()>& release);
  // The process is about to end and the teardown has not run: PrefMax back to 10000 on the
  // armed session, said on standard error. Once per arming; nothing when not armed or when
  // no framework session is open. Waits while the teardown or a controller write runs.
  void Restore() noexcept;
  // A controller's change of PrefMax: runs `write` and gives its result, unless PrefMax was
  // restored for the end of the process, when it gives false without running it.
  bool WriteUnlessRestored(const std::function<bool()>& write);

 private:
  std::mutex mutex_;
  const NexaSession* nexa_ = nullptr;
  bool restored_ = false;
};

// The line Restore says once it has put PrefMax back.
inline constexpr char kPrefMaxRestoredLine[] =
    "The process ends before the tuning session's teardown: PrefMax put back to 10000\n";

}  // namespace gearbox
