// Module loading on Windows for the framework loader.
#include "power/win32/module_system.h"

#include <windows.h>

namespace gearbox {

void* Win32ModuleSystem::LoadLibraryWithFlags(const char* path, uint32_t flags) {
  return ::LoadLibraryExA(path, nullptr, flags);
}

void* Win32ModuleSystem::ProcAddress(void* module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void Win32ModuleSystem::UnloadModule(void* module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

uint32_t Win32ModuleSystem::LastError() { return ::GetLastError(); }

}  // namespace gearbox
