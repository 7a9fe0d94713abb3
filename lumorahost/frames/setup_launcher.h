// Starts the effect set-up thread for the frame worker, one run at a time, and lets the
// stop wait for a run that is under way: no run starts once the stop has begun. Owns the
// runs' stop signal, which each run is handed with the host's state.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "engine/setup/setup_thread.h"
#include "os/awaitable_thread.h"

namespace frames {

class SetupLauncher {
 public:
  using Procedure = unsigned long (*)(void*) noexcept;

  SetupLauncher(engine::EngineState& state, Procedure procedure)
      : procedure_(procedure), run_{state, stopRequested_} {}
  ~SetupLauncher() { StopAndWait(threads::kOwnerEndWait); }
  SetupLauncher(const SetupLauncher&) = delete;
  SetupLauncher& operator=(const SetupLauncher&) = delete;

  // Runs the procedure once on the calling thread (the service's start does).
  void RunHere() { procedure_(&run_); }
  // Starts a run of the procedure on a thread of its own. False, with the system's
  // reason in `error`, when the thread could not be started or the stop has begun (then
  // `error` is 0).
  bool Start(uint32_t& error);
  // Raises the runs' stop signal: a run no longer marks the record ready.
  void RequestStop() { stopRequested_.store(1); }
  // Refuses every later start and waits for the run under way, if any, at most `bound`.
  // True when no run is under way any more. One thread at a time calls it.
  bool StopAndWait(std::chrono::milliseconds bound = threads::kWaitWithoutBound);

 private:
  const Procedure procedure_;
  std::atomic<int32_t> stopRequested_{0};
  engine::SetupRun run_;
  std::mutex mutex_;
  threads::AwaitableThread thread_;  // after the stop has begun, only StopAndWait touches it
  bool stopping_ = false;
};

}  // namespace frames
