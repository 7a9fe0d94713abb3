// What the framework loader asks of the module loader: loading a library, finding an
// export, unloading it, and the error that a failed load or look-up left.
#pragma once

#include <cstdint>

namespace gearbox {

class ModuleSystem {
 public:
  virtual ~ModuleSystem() = default;
  // Null on failure.
  virtual void* LoadLibraryWithFlags(const char* path, uint32_t flags) = 0;
  // Null on failure.
  virtual void* ProcAddress(void* module, const char* name) = 0;
  virtual void UnloadModule(void* module) = 0;
  // The error of the last failed load or look-up.
  virtual uint32_t LastError() = 0;
};

}  // namespace gearbox
