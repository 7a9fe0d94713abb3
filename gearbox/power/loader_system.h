// What the framework loader needs of the operating system: the configuration manager's
// device lists and device key, file attributes and link removal, the system folder, and
// module loading. The Win32 form ships; tests hand the loader a fake instead.
#pragma once

#include <cstdint>
#include <string>

namespace gearbox {

inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeReparsePoint = 0x400;

class LoaderSystem {
 public:
  virtual ~LoaderSystem() = default;

  // Configuration manager. Results are its CONFIGRET codes (0 = success).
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

  // Files. FileAttributes gives kInvalidFileAttributes for a missing path.
  virtual uint32_t FileAttributes(const char* path) = 0;
  virtual bool FileExists(const char* path) = 0;
  virtual bool RemoveDirectoryLink(const char* path) = 0;
  virtual bool RemoveFileLink(const char* path) = 0;
  // Writes the system folder into `buffer`; returns its length, the size needed when it
  // does not fit, or 0 on failure.
  virtual uint32_t SystemDirectory(char* buffer, uint32_t size) = 0;

  // Modules. Load gives null on failure; LastError is the error of the last failed call.
  virtual void* LoadLibraryWithFlags(const char* path, uint32_t flags) = 0;
  virtual void* ProcAddress(void* module, const char* name) = 0;
  virtual void UnloadModule(void* module) = 0;
  virtual uint32_t LastError() = 0;
};

}  // namespace gearbox
