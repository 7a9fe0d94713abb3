// Starts the effect set-up thread for the frame worker, one run at a time, and lets the
// stop wait for a run that is under way: no run starts once the stop has begun.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "os/awaitable_thread.h"

namespace frames {

class SetupLauncher {
 public:
  using Procedure = unsigned long (*)(void*) noexcept;

  explicit SetupLauncher(Procedure procedure) : procedure_(procedure) {}
  ~SetupLauncher() { StopAndWait(threads::kOwnerEndWait); }
  SetupLauncher(const SetupLauncher&) = delete;
  SetupLauncher& operator=(const SetupLauncher&) = delete;

  // Starts a run of the procedure on a thread of its own. False, with the system's
  // reason in `error`, when the thread could not be started or the stop has begun (then
  // `error` is 0).
  bool Start(uint32_t& error);
  // Refuses every later start and waits for the run under way, if any, at most `bound`.
  // True when no run is under way any more. One thread at a time calls it.
  bool StopAndWait(std::chrono::milliseconds bound = threads::kWaitWithoutBound);

 private:
  const Procedure procedure_;
  std::mutex mutex_;
  threads::AwaitableThread run_;  // after the stop has begun, only StopAndWait touches it
  bool stopping_ = false;
};

}  // namespace frames
