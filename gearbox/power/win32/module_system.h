// Module loading on Windows: LoadLibraryEx, GetProcAddress and GetLastError, each library
// held by a UniqueModule that FreeLibrary releases.
#pragma once

#include <cstdint>
#include <memory>

#include "power/module_system.h"

namespace gearbox {

class Win32ModuleSystem final : public ModuleSystem {
 public:
  std::unique_ptr<LoadedModule> LoadLibraryWithFlags(const char* path, uint32_t flags) override;
  uint32_t LastError() override;
};

}  // namespace gearbox
