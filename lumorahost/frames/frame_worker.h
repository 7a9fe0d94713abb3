// The service's side of the frame exchange: answers every request of the DMFT once,
// hands frames to the processing thread only when it is idle, and answers a frame at once
// with the newest finished result of the same geometry, or with the frame's own input.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "diagnostics/log_message.h"
#include "diagnostics/repeated_message.h"
#include "frames/host_state.h"
#include "frames/setup_launcher.h"
#include "os/awaitable_thread.h"

namespace frames {

// What the worker needs of the service object.
class WorkerService {
 public:
  // Sets the event that the stop waits for.
  virtual void SignalWorkerExited() = 0;
  // An information entry in the event log under the service's name.
  virtual void LogServiceInformation(const wchar_t* text) = 0;

 protected:
  ~WorkerService() = default;
};

// The worker's loop over `state`, until `stopRequested` is found raised. The channel's
// events are not closed here: the stop closes them once every thread that uses them has
// ended. Its repeating messages are timed by `clock`.
void ServiceWorkerEffectsThread(
    WorkerService& service, HostState& state, SetupStarter& setup,
    const std::atomic<int32_t>& stopRequested,
    diagnostics::MillisecondClock clock = diagnostics::SteadyMilliseconds);

// Owns the worker's thread and its stop signal; the stop raises the signal, wakes the
// worker through the channel's start event and waits for it. Going away, the owner waits a
// while.
class WorkerThread {
 public:
  explicit WorkerThread(diagnostics::MillisecondClock clock = diagnostics::SteadyMilliseconds)
      : clock_(clock) {}
  ~WorkerThread() { WaitFor(threads::kOwnerEndWait); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // The worker's messages go to `poster` instead of being written on the worker (set
  // before Start; null: written on the worker): a request never waits for the event log.
  void RouteMessagesTo(diagnostics::MessagePoster* poster) { messages_ = poster; }
  bool Start(WorkerService& service, HostState& state, SetupStarter& setup, uint32_t& error);
  void RequestStop() { stopRequested_.store(1); }
  // True once the thread has ended (or none was started); false when it still runs
  // after `bound`.
  bool WaitFor(std::chrono::milliseconds bound) { return thread_.WaitFor(bound); }
  void Join() { WaitFor(threads::kWaitWithoutBound); }
  bool Started() const { return thread_.Started(); }

 private:
  const diagnostics::MillisecondClock clock_;
  diagnostics::MessagePoster* messages_ = nullptr;
  std::atomic<int32_t> stopRequested_{0};
  threads::AwaitableThread thread_;
};

}  // namespace frames
