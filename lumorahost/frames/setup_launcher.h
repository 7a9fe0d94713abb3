// Starts the effect set-up thread for the frame worker, one run at a time, and lets the
// stop wait for a run that is under way: no run starts once the stop has been requested.
// Owns the runs' stop signal, which each run is handed with the host's state.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "engine/setup/setup_thread.h"
#include "os/awaitable_thread.h"

namespace frames {

// What the frame worker asks of the launcher: a run of the set-up on a thread of its own.
class SetupStarter {
 public:
  enum class Outcome {
    Started,
    StopRequested,  // the stop has begun: no run may start, and none is missing
    Busy,           // the last run's thread has not returned yet: try again later
    Failed          // the thread could not be started; the system's reason is in `error`
  };
  virtual Outcome Start(uint32_t& error) = 0;

 protected:
  ~SetupStarter() = default;
};

class SetupLauncher final : public SetupStarter {
 public:
  using Procedure = unsigned long (*)(void*) noexcept;

  SetupLauncher(engine::EngineState& state, Procedure procedure)
      : procedure_(procedure), run_{state, stopRequested_} {}
  ~SetupLauncher() {
    RequestStop();
    StopAndWait(threads::kOwnerEndWait);
  }
  SetupLauncher(const SetupLauncher&) = delete;
  SetupLauncher& operator=(const SetupLauncher&) = delete;

  // Runs the procedure once on the calling thread, as the service's start's own run (which
  // never recovers the SDK).
  void RunHere();
  // Starts a run of the procedure on a thread of its own; `error` is 0 unless it Failed.
  // Never waits for the last run's thread: the caller is the frame worker.
  Outcome Start(uint32_t& error) override;
  // Refuses every later start, raises the runs' stop signal (a run no longer marks the
  // record ready) and wakes a recovery that waits for its next try. A start under way on
  // another thread finishes first, so once this returns no run starts any more.
  void RequestStop();
  // Refuses every later start and waits for the run under way, if any, at most `bound`.
  // True when no run is under way any more. One thread at a time calls it.
  bool StopAndWait(std::chrono::milliseconds bound = threads::kWaitWithoutBound);

 private:
  void RefuseStarts();

  const Procedure procedure_;
  std::atomic<int32_t> stopRequested_{0};
  engine::SetupRun run_;
  std::mutex mutex_;
  threads::AwaitableThread thread_;  // once the stop is requested, only StopAndWait touches it
  bool stopping_ = false;
};

}  // namespace frames
