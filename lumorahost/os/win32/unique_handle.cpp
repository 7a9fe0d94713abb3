// The release calls behind lumorahost's owners of Win32 resources.
#include "os/win32/unique_handle.h"

#include <windows.h>
#include <objbase.h>

#include <type_traits>

namespace kernel::win32 {

// Holds the release calls that UniqueHandle makes when it gives up a valid value, so the header
// needs no windows.h. This assertion stops the build if the header's own handle declarations
// differ from the Windows types. FreeCoTaskMemory does the same for a template that must stay in
// the header.
static_assert(std::is_same_v<ServiceHandleTraits::pointer, SC_HANDLE> &&
              std::is_same_v<RegistryKeyTraits::pointer, HKEY> &&
              std::is_same_v<ModuleTraits::pointer, HMODULE>);

void KernelHandleTraits::Close(pointer handle) { ::CloseHandle(handle); }

void FileHandleTraits::Close(pointer handle) { ::CloseHandle(handle); }

void MappedViewTraits::Close(pointer view) { ::UnmapViewOfFile(view); }

void LocalMemoryTraits::Close(pointer memory) { ::LocalFree(memory); }

void ServiceHandleTraits::Close(pointer handle) { ::CloseServiceHandle(handle); }

void RegistryKeyTraits::Close(pointer key) { ::RegCloseKey(key); }

void EventSourceTraits::Close(pointer source) { ::DeregisterEventSource(source); }

void ModuleTraits::Close(pointer module) { ::FreeLibrary(module); }

void FreeCoTaskMemory(void* memory) { ::CoTaskMemFree(memory); }

}  // namespace kernel::win32
