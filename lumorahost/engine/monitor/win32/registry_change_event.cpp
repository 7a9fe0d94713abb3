// Creating, signalling and closing the monitor's wake-up event.
#include "engine/monitor/win32/registry_change_event.h"

engine::win32::RegistryChangeEvent hRegistryChangeEvent;

namespace engine::win32 {

bool RegistryChangeEvent::Create() {
  const std::lock_guard lock(mutex_);
  handle_.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  return static_cast<bool>(handle_);
}

void RegistryChangeEvent::Close() {
  const std::lock_guard lock(mutex_);
  handle_.reset();
}

void RegistryChangeEvent::Set() {
  const std::lock_guard lock(mutex_);
  if (handle_) ::SetEvent(handle_.get());
}

}  // namespace engine::win32
