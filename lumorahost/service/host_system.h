// What the effects service asks of the system at its start, apart from the channel, the
// effects engine and the selection's watcher: its folders and the configuration in the
// registry. Windows gives the real ones; tests give their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/config/effect_parameters.h"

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
  // The effect configuration from the registry and the side file, into `configuration`
  // (its result is not used).
  virtual void ReadConfiguration(config::EffectConfiguration& configuration) = 0;

 protected:
  ~HostSystem() = default;
};

}  // namespace service
