// The effects service's system on Windows.
#include "service/win32/windows_host_system.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "engine/config/win32/read_parameters.h"
#include "os/win32/unique_handle.h"

namespace service::win32 {

namespace {

// The exact narrow form of `path` in the process's code page, when it has one and fits.
bool ExactNarrow(const wchar_t* path, char (&narrow)[kFolderChars]) {
  const UINT codePage = ::GetACP();
  BOOL usedDefault = FALSE;
  // UTF-8 holds every character and takes neither the flag nor the question.
  const bool utf8 = codePage == CP_UTF8;
  // The length -1 converts the terminator too, and a result that does not fit returns 0.
  // WC_NO_BEST_FIT_CHARS prevents look-alike replacements, which would name another folder without
  // setting usedDefault.
  const int written =
      ::WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, path, -1, narrow,
                            static_cast<int>(kFolderChars), nullptr, utf8 ? nullptr : &usedDefault);
  return written > 0 && usedDefault == FALSE;
}

}  // namespace

bool NarrowFolderPath(const wchar_t* path, char (&narrow)[kFolderChars]) {
  if (ExactNarrow(path, narrow)) return true;
  // With no buffer the call returns the size including the terminator; on success the second call
  // returns the length without it. A result of `length` or more means the path grew in between. A
  // missing folder gives 0.
  const DWORD length = ::GetShortPathNameW(path, nullptr, 0);
  if (length == 0) return false;
  std::vector<wchar_t> shortPath(length);
  const DWORD written = ::GetShortPathNameW(path, shortPath.data(), length);
  if (written == 0 || written >= length) return false;
  // A short name can still hold characters outside the code page, so it passes the same check.
  return ExactNarrow(shortPath.data(), narrow);
}

bool WindowsHostSystem::ExecutableFolder(char (&folder)[kFolderChars], uint32_t& error) {
  folder[0] = '\0';
  const DWORD length = ::GetModuleFileNameA(nullptr, folder, kFolderChars);
  // A truncated path returns the full buffer size, so only a smaller length is a whole path.
  if (length == 0 || length >= kFolderChars) {
    error = length == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    folder[0] = '\0';
    return false;
  }
  // Keeps the separator: "C:\host\a.exe" becomes "C:\host\".
  char* const lastSeparator = std::strrchr(folder, '\\');
  if (lastSeparator != nullptr) lastSeparator[1] = '\0';
  error = 0;
  return true;
}

uint32_t WindowsHostSystem::SetCurrentFolder(const char* folder) {
  return ::SetCurrentDirectoryA(folder) ? 0 : ::GetLastError();
}

bool WindowsHostSystem::LocalApplicationDataFolder(char (&folder)[kFolderChars]) {
  // The shell allocates the path; this owner frees it on every return.
  kernel::win32::UniqueCoTaskMemory<wchar_t> path;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, path.put());
  return SUCCEEDED(result) && path && NarrowFolderPath(path.get(), folder);
}

bool WindowsHostSystem::FolderExists(const char* folder) {
  const DWORD attributes = ::GetFileAttributesA(folder);
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test alone.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void WindowsHostSystem::ReadConfiguration(config::EffectConfiguration& configuration) {
  ReadParameters(configuration, watcher_.Key());
}

}  // namespace service::win32
