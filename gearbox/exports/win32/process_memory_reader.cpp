// The copy through ReadProcessMemory of this process, which fails with an error where a plain
// read would fault, even when the host changes a page's protection while it runs. The pages
// are looked up first too: Wine's ReadProcessMemory reads through pages without access,
// reserved ones and guard pages, which Windows refuses, and the look-up refuses them on both.
#include <windows.h>

#include <cstdint>

#include "exports/win32/process_memory_reader.h"

namespace gearbox {
namespace {

constexpr DWORD kReadableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                       PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                       PAGE_EXECUTE_WRITECOPY;

bool ReadableRegion(const MEMORY_BASIC_INFORMATION& region) {
  return region.State == MEM_COMMIT && (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 &&
         (region.Protect & kReadableProtections) != 0;
}

// Region by region, from the first byte of the range to its end.
bool AllPagesReadable(uintptr_t at, uintptr_t end) {
  while (at < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (::VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0) {
      return false;
    }
    if (!ReadableRegion(region)) return false;
    at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

}  // namespace

bool ProcessMemoryReader::Copy(const void* address, void* into, size_t bytes) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (bytes > UINTPTR_MAX - at) return false;
  if (bytes == 0) return true;
  if (!AllPagesReadable(at, at + bytes)) return false;
  SIZE_T copied = 0;
  return ::ReadProcessMemory(::GetCurrentProcess(), address, into, bytes, &copied) != FALSE &&
         copied == bytes;
}

}  // namespace gearbox
