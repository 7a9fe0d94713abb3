// What a Windows entry point owns to run the effects service: the host's state with the
// system's media clock and frame dumps, the registry watcher and the Windows system.
#pragma once

#include <memory>

#include "engine/monitor/win32/registry_watcher.h"
#include "frames/host_state.h"
#include "service/win32/windows_host_system.h"

namespace service::win32 {

class WindowsEffectsHost {
 public:
  WindowsEffectsHost();
  WindowsEffectsHost(const WindowsEffectsHost&) = delete;
  WindowsEffectsHost& operator=(const WindowsEffectsHost&) = delete;

  frames::HostState& State() { return *state_; }
  HostSystem& System() { return system_; }
  engine::SelectionWatcher& Watcher() { return watcher_; }

 private:
  // The state holds the frame buffers, too large for a stack.
  std::unique_ptr<frames::HostState> state_;
  engine::win32::RegistryWatcher watcher_;
  WindowsHostSystem system_{watcher_};
};

}  // namespace service::win32
