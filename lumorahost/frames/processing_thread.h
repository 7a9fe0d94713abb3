// The one thread on which frames go through the effects engine: it sleeps until the
// worker hands it a frame, transforms it into the next result buffer, publishes the
// result (or withdraws the last one when the SDK gave none) and signals that it is idle.
#pragma once

#include <chrono>
#include <cstdint>

#include "os/awaitable_thread.h"

namespace frames {

// The thread procedure. Leaves when it wakes with isServiceStopping set, without a
// transform, so the stop can tear the SDK down once the thread has ended.
int32_t LocalProcessEffectFunction();

// Owns the thread: Start runs LocalProcessEffectFunction; RequestStop sets
// isServiceStopping and wakes the thread; WaitFor waits for it to end. Going away, the
// owner asks it to stop and waits a while.
class ProcessingThread {
 public:
  ProcessingThread() = default;
  ~ProcessingThread();
  ProcessingThread(const ProcessingThread&) = delete;
  ProcessingThread& operator=(const ProcessingThread&) = delete;

  // False (with the reason in `error`) when the thread could not be started.
  bool Start(uint32_t& error);
  void RequestStop();
  // True once the thread has ended (or none was started); false when it still runs
  // after `bound`.
  bool WaitFor(std::chrono::milliseconds bound);
  // RequestStop, then WaitFor without a bound.
  void Stop();
  bool Running() const { return thread_.Started(); }

 private:
  threads::AwaitableThread thread_;
};

}  // namespace frames
