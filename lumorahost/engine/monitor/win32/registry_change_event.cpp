// Creating, signalling and closing the registry watch's wake-up event.
#include "engine/monitor/win32/registry_change_event.h"

namespace engine::win32 {

bool RegistryChangeEvent::Create() {
  const std::lock_guard lock(mutex_);
  event_ = kernel::Event::CreateUnnamed(kernel::EventReset::Manual);
  return static_cast<bool>(event_);
}

void RegistryChangeEvent::Close() {
  const std::lock_guard lock(mutex_);
  event_ = kernel::Event();
}

void RegistryChangeEvent::Set() {
  const std::lock_guard lock(mutex_);
  if (event_) event_.Set();
}

}  // namespace engine::win32
