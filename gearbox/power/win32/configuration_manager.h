// The configuration manager's calls on Windows (cfgmgr32 and the registry).
#pragma once

#include <cstdint>
#include <string>

#include "power/configuration_manager.h"

namespace gearbox {

class Win32ConfigurationManager final : public ConfigurationManager {
 public:
  uint32_t DeviceIdList(const char* enumerator, std::string& list) override;
  uint32_t InterfaceListSize(const char* deviceId, uint32_t& characters) override;
  uint32_t LocateDevNode(const char* deviceId, uint32_t& devNode) override;
  uint32_t ReadDeviceKeyString(uint32_t devNode, const char* valueName, char* buffer,
                               uint32_t& size) override;
};

}  // namespace gearbox
