// Close calls behind the Win32 handle wrappers.
#include "os/win32/unique_handle.h"

#include <windows.h>

namespace kernel::win32 {

void KernelHandleTraits::Close(pointer handle) { ::CloseHandle(handle); }

void MappedViewTraits::Close(pointer view) { ::UnmapViewOfFile(view); }

void LocalMemoryTraits::Close(pointer memory) { ::LocalFree(memory); }

}  // namespace kernel::win32
