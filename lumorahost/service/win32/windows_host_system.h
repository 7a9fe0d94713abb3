// The effects service's system on Windows: the executable's folder, the service
// account's local application-data folder, and the registry configuration, whose key it
// leaves open in the registry watcher for the watch.
#pragma once

#include "engine/monitor/win32/registry_watcher.h"
#include "service/host_system.h"

namespace service::win32 {

// The narrow form of a wide folder path that names the same folder: the path itself when
// the code page holds every character, else its short (8.3) form when the volume keeps
// those and it converts exactly. False when neither does or it does not fit.
bool NarrowFolderPath(const wchar_t* path, char (&narrow)[kFolderChars]);

class WindowsHostSystem final : public HostSystem {
 public:
  explicit WindowsHostSystem(engine::win32::RegistryWatcher& watcher) : watcher_(watcher) {}

  bool ExecutableFolder(char (&folder)[kFolderChars], uint32_t& error) override;
  uint32_t SetCurrentFolder(const char* folder) override;
  bool LocalApplicationDataFolder(char (&folder)[kFolderChars]) override;
  bool FolderExists(const char* folder) override;
  void ReadConfiguration(config::EffectConfiguration& configuration) override;

 private:
  engine::win32::RegistryWatcher& watcher_;
};

}  // namespace service::win32
