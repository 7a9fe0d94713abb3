// Module loading on Windows: LoadLibraryEx, GetProcAddress, FreeLibrary,
// GetLastError.
#pragma once

#include <cstdint>

#include "power/module_system.h"

namespace gearbox {

class Win32ModuleSystem final : public ModuleSystem {
 public:
  void* LoadLibraryWithFlags(const char* path, uint32_t flags) override;
  void* ProcAddress(void* module, const char* name) override;
  void UnloadModule(void* module) override;
  uint32_t LastError() override;
};

}  // namespace gearbox
