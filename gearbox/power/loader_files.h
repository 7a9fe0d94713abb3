// What the framework loader asks of the file system: attributes, existence, the removal of
// a link, and the system folder.
#pragma once

#include <cstdint>

namespace gearbox {

inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeReparsePoint = 0x400;

class LoaderFiles {
 public:
  virtual ~LoaderFiles() = default;
  // kInvalidFileAttributes for a missing path.
  virtual uint32_t FileAttributes(const char* path) = 0;
  virtual bool FileExists(const char* path) = 0;
  virtual bool RemoveDirectoryLink(const char* path) = 0;
  virtual bool RemoveFileLink(const char* path) = 0;
  // Writes the system folder into `buffer`; returns its length, the size needed when it
  // does not fit, or 0 on failure.
  virtual uint32_t SystemDirectory(char* buffer, uint32_t size) = 0;
};

}  // namespace gearbox
