// The event that wakes the registry change monitor: signalled by the registry when a
// value of the watched key changes, and by the service's stop.
#pragma once

#include <windows.h>

#include <mutex>

#include "os/win32/unique_handle.h"

namespace engine::win32 {

// The monitor creates and closes the event; the stop may signal it from another thread
// at any time, so creating, closing and signalling exclude each other: a stop never
// signals a handle that is being closed, or one that has been closed and reused.
class RegistryChangeEvent {
 public:
  // Creates the event: manual reset, not signalled, no name. False when it cannot be.
  bool Create();
  void Close();
  // Signals the event when it exists; nothing otherwise.
  void Set();
  // The event while it exists, for the monitor that created it; null otherwise.
  HANDLE Handle() const { return handle_.get(); }

 private:
  std::mutex mutex_;
  kernel::win32::UniqueKernelHandle handle_;
};

}  // namespace engine::win32

extern engine::win32::RegistryChangeEvent hRegistryChangeEvent;
