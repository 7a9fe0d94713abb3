// How the live state's publisher learns that what it shows has changed, so that it sleeps
// without a time-out while nothing happens: a phase, a set-up, the selection or the SDK's
// health changed, or the first request came after a quiet spell. The frame worker calls
// NoteRequest on every request: a load of one word, and a system call only when the
// publisher sleeps.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/event.h"

namespace engine {

class StateChanges {
 public:
  StateChanges() = default;
  StateChanges(const StateChanges&) = delete;
  StateChanges& operator=(const StateChanges&) = delete;

  // Any thread: something the live state shows has changed.
  void Notify() const { event_.Set(); }
  // The frame worker, after it counted a request: wakes a publisher that sleeps, once per
  // quiet spell. A request that races the publisher's going to sleep is seen at the next.
  void NoteRequest() {
    if (sleeping_.load(std::memory_order_relaxed) &&
        sleeping_.exchange(false, std::memory_order_relaxed)) {
      event_.Set();
    }
  }

  // The publisher: it is about to sleep until a change (true), or it is awake (false).
  void SetSleeping(bool sleeping) { sleeping_.store(sleeping); }
  // The publisher: waits for a change at most `timeoutMs` (kernel::kWaitForever: without
  // a time-out).
  kernel::WaitResult Wait(uint32_t timeoutMs) const { return event_.Wait(timeoutMs); }
  explicit operator bool() const { return static_cast<bool>(event_); }

 private:
  kernel::Event event_ = kernel::Event::CreateUnnamed(kernel::EventReset::Auto);
  // Read by the worker on every request: a line of its own.
  alignas(64) std::atomic<bool> sleeping_{false};
};

}  // namespace engine
