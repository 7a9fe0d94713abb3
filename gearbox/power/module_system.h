// What the framework loader asks of the module loader: loading a library, which stays
// loaded for as long as its LoadedModule lives, finding its exports, and the error that a
// failed load or look-up left.
#pragma once

#include <cstdint>
#include <memory>

namespace gearbox {

// One loaded library: the only owner of it, unloaded when destroyed.
class LoadedModule {
 public:
  virtual ~LoadedModule() = default;
  // Null when the library has no export of that name.
  virtual void* ProcAddress(const char* name) = 0;
};

class ModuleSystem {
 public:
  virtual ~ModuleSystem() = default;
  // Null on failure.
  virtual std::unique_ptr<LoadedModule> LoadLibraryWithFlags(const char* path, uint32_t flags) = 0;
  // The error of the last failed load or look-up.
  virtual uint32_t LastError() = 0;
};

}  // namespace gearbox
