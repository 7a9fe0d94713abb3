// The one thread on which frames go through the effects engine: it sleeps until the
// worker hands it a frame, transforms it into the next result buffer, publishes the
// result (or withdraws the last one when the SDK gave none) and signals that it is idle.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "diagnostics/log_message.h"
#include "frames/host_state.h"
#include "os/awaitable_thread.h"

namespace frames {

// The thread procedure over `state`. Leaves when it wakes with `stopRequested` raised,
// without a transform, so the stop can tear the SDK down once the thread has ended.
int32_t LocalProcessEffectFunction(HostState& state, const std::atomic<int32_t>& stopRequested);

// Owns the thread and its stop signal: Start runs LocalProcessEffectFunction; RequestStop
// raises the signal and Wake wakes the thread through the LOCAL start event; WaitFor waits
// for it to end. Going away, the owner asks it to stop and waits a while.
class ProcessingThread {
 public:
  ProcessingThread() = default;
  ~ProcessingThread();
  ProcessingThread(const ProcessingThread&) = delete;
  ProcessingThread& operator=(const ProcessingThread&) = delete;

  // The thread's messages go to `poster` instead of being written on the thread (set
  // before Start; null: written on the thread).
  void RouteMessagesTo(diagnostics::MessagePoster* poster) { messages_ = poster; }
  // False (with the reason in `error`) when the thread could not be started.
  bool Start(HostState& state, uint32_t& error);
  void RequestStop() { stopRequested_.store(1); }
  void Wake();
  // True once the thread has ended (or none was started); false when it still runs
  // after `bound`.
  bool WaitFor(std::chrono::milliseconds bound);
  // RequestStop and Wake, then WaitFor without a bound.
  void Stop();
  bool Running() const { return thread_.Started(); }

 private:
  HostState* state_ = nullptr;  // the state of the thread started
  diagnostics::MessagePoster* messages_ = nullptr;
  std::atomic<int32_t> stopRequested_{0};
  threads::AwaitableThread thread_;
};

}  // namespace frames
