// Finding a running process by name with a Toolhelp snapshot.
#include "tuning/win32/process_lookup.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstring>

#include "os/win32/unique_handle.h"

namespace gearbox {

// Walks a snapshot of the system's processes and returns the first exact name match, so a name
// differing only in case is not found.
uint32_t FindProcessByName(const std::string& name) {
  const UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32 entry{};
  // Process32First fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
       more = ::Process32Next(snapshot.get(), &entry)) {
    if (std::strcmp(entry.szExeFile, name.c_str()) == 0) return entry.th32ProcessID;
  }
  return 0;
}

}  // namespace gearbox
