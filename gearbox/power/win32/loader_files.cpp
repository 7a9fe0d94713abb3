// The file calls of the framework loader on Windows: attributes, link removal
// and the system folder.
#include "power/win32/loader_files.h"

#include <windows.h>

namespace gearbox {

uint32_t Win32LoaderFiles::FileAttributes(const char* path) { return ::GetFileAttributesA(path); }

bool Win32LoaderFiles::FileExists(const char* path) {
  return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool Win32LoaderFiles::RemoveDirectoryLink(const char* path) {
  return ::RemoveDirectoryA(path) != FALSE;
}

bool Win32LoaderFiles::RemoveFileLink(const char* path) { return ::DeleteFileA(path) != FALSE; }

uint32_t Win32LoaderFiles::SystemDirectory(char* buffer, uint32_t size) {
  return ::GetSystemDirectoryA(buffer, size);
}

}  // namespace gearbox
