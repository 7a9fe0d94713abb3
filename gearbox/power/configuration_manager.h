// What the framework loader asks of the configuration manager: the present devices of an
// enumerator, their framework interfaces, and a value of a device's hardware key.
#pragma once

#include <cstdint>
#include <string>

namespace gearbox {

// Results are the configuration manager's CONFIGRET codes (0 = success).
class ConfigurationManager {
 public:
  virtual ~ConfigurationManager() = default;
  // The device instance IDs of present devices of one enumerator, as a list of
  // NUL-terminated strings ending with an empty one.
  virtual uint32_t DeviceIdList(const char* enumerator, std::string& list) = 0;
  // The size in characters of the list of present interfaces of a class on one device.
  virtual uint32_t InterfaceListSize(const char* deviceId, uint32_t& characters) = 0;
  virtual uint32_t LocateDevNode(const char* deviceId, uint32_t& devNode) = 0;
  // Reads a string value of the device node's hardware key into `buffer` (`size` bytes in,
  // bytes written out). Opening the key and reading the value are one step here; the
  // result is the error of whichever failed first.
  virtual uint32_t ReadDeviceKeyString(uint32_t devNode, const char* valueName, char* buffer,
                                       uint32_t& size) = 0;
};

}  // namespace gearbox
