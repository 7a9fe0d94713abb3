// What the effects service asks of the system at its start and stop, apart from the
// channel and the effects engine: its folders, the configuration in the registry and the
// registry watcher's thread. Windows gives the real ones; tests give their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace service {

inline constexpr size_t kFolderChars = 260;

class HostSystem {
 public:
  // The executable's own path cut after its last backslash. False with the system's
  // reason in `error`.
  virtual bool ExecutableFolder(char (&folder)[kFolderChars], uint32_t& error) = 0;
  // Makes `folder` the process's current folder: 0, or the system's reason.
  virtual uint32_t SetCurrentFolder(const char* folder) = 0;
  // The local (non-roaming) application-data folder of the account the service runs as,
  // in the narrow form the SDK takes. False when there is none or no narrow form names it.
  virtual bool LocalApplicationDataFolder(char (&folder)[kFolderChars]) = 0;
  virtual bool FolderExists(const char* folder) = 0;
  // The effect configuration from the registry and the side file (its result is not used).
  virtual void ReadConfiguration() = 0;
  // Starts MonitorRegistryKey on a thread of its own. False with the system's reason.
  virtual bool StartRegistryWatcher(uint32_t& error) = 0;
  // Wakes a watcher that waits, so it finds the stop flag.
  virtual void WakeRegistryWatcher() = 0;
  // True once no watcher runs (none was started, or it ended); false after `bound`.
  virtual bool WaitRegistryWatcher(std::chrono::milliseconds bound) = 0;

 protected:
  ~HostSystem() = default;
};

}  // namespace service
