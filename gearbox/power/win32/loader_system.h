// The loader's operating-system calls on Windows: configuration manager, registry, files,
// system folder and module loading.
#pragma once

#include <cstdint>
#include <string>

#include "power/loader_system.h"

namespace gearbox {

// Puts behind one interface what the loader asks of Windows: finding a device and its registry
// string, looking at and removing files, and loading modules. A module is a bare pointer here, so
// the caller has to pair each successful load with UnloadModule and look up addresses only in
// between.
class Win32LoaderSystem final : public LoaderSystem {
 public:
  uint32_t DeviceIdList(const char* enumerator, std::string& list) override;
  uint32_t InterfaceListSize(const char* deviceId, uint32_t& characters) override;
  uint32_t LocateDevNode(const char* deviceId, uint32_t& devNode) override;
  uint32_t ReadDeviceKeyString(uint32_t devNode, const char* valueName, char* buffer,
                               uint32_t& size) override;
  uint32_t FileAttributes(const char* path) override;
  bool FileExists(const char* path) override;
  bool RemoveDirectoryLink(const char* path) override;
  bool RemoveFileLink(const char* path) override;
  uint32_t SystemDirectory(char* buffer, uint32_t size) override;
  void* LoadLibraryWithFlags(const char* path, uint32_t flags) override;
  void* ProcAddress(void* module, const char* name) override;
  void UnloadModule(void* module) override;
  // Has to be asked directly after the failed call, since a later Windows call may replace the
  // value.
  uint32_t LastError() override;
};

}  // namespace gearbox
