// The event that wakes the registry watch: signalled by the registry when a value of the
// watched key changes, and by the service's stop.
#pragma once

#include <windows.h>

#include <mutex>

#include "os/event.h"

namespace engine::win32 {

// The watch creates and closes the event; the stop may signal it from another thread at
// any time, so creating, closing and signalling exclude each other: a stop never signals a
// handle that is being closed, or one that has been closed and reused.
class RegistryChangeEvent {
 public:
  // Creates the event: manual reset, not signalled, no name. False when it cannot be.
  bool Create();
  void Close();
  // Signals the event when it exists; nothing otherwise.
  void Set();
  // The event while it exists, for the watch that created it; null otherwise.
  HANDLE Handle() const { return event_.NativeHandle(); }

 private:
  std::mutex mutex_;
  kernel::Event event_;
};

}  // namespace engine::win32
