// The one thread on which frames go through the effects engine: it sleeps until the
// worker hands it a frame, transforms it into the next result buffer, publishes the
// result (or withdraws the last one when the SDK gave none) and signals that it is idle.
#pragma once

#include <cstdint>
#include <thread>

namespace frames {

// The thread procedure. Leaves when it wakes with isServiceStopping set, without a
// transform, so the stop can tear the SDK down once the thread has ended.
int32_t LocalProcessEffectFunction();

// Owns the thread: Start runs LocalProcessEffectFunction; Stop sets isServiceStopping,
// wakes the thread and waits for it to end (also on destruction).
class ProcessingThread {
 public:
  ProcessingThread() = default;
  ~ProcessingThread() { Stop(); }
  ProcessingThread(const ProcessingThread&) = delete;
  ProcessingThread& operator=(const ProcessingThread&) = delete;

  // False (with the reason in `error`) when the thread could not be started.
  bool Start(uint32_t& error);
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace frames
