// The file calls of the framework loader on Windows.
#pragma once

#include <cstdint>

#include "power/loader_files.h"

namespace gearbox {

class Win32LoaderFiles final : public LoaderFiles {
 public:
  uint32_t FileAttributes(const char* path) override;
  bool FileExists(const char* path) override;
  bool RemoveDirectoryLink(const char* path) override;
  bool RemoveFileLink(const char* path) override;
  uint32_t SystemDirectory(char* buffer, uint32_t size) override;
};

}  // namespace gearbox
