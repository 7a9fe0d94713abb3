// Module loading on Windows for the framework loader.
#include "power/win32/module_system.h"

#include <windows.h>

#include <utility>

#include "os/win32/unique_handle.h"

namespace gearbox {
namespace {

// Wraps a loaded library in an object that owns its handle, so destroying the object frees the
// library and ends the use of addresses taken from it. A failed load gives a null pointer, and
// LastError then has to be asked before another Windows call.
class Win32Module final : public LoadedModule {
 public:
  explicit Win32Module(UniqueModule module) : module_(std::move(module)) {}

  void* ProcAddress(const char* name) override {
    return reinterpret_cast<void*>(::GetProcAddress(module_.get(), name));
  }

 private:
  UniqueModule module_;
};

}  // namespace

std::unique_ptr<LoadedModule> Win32ModuleSystem::LoadLibraryWithFlags(const char* path,
                                                                      uint32_t flags) {
  UniqueModule module(::LoadLibraryExA(path, nullptr, flags));
  if (!module) return nullptr;
  return std::make_unique<Win32Module>(std::move(module));
}

uint32_t Win32ModuleSystem::LastError() { return ::GetLastError(); }

}  // namespace gearbox
