// The readable-memory check over VirtualQuery: region by region, from the first byte of the
// range to its end.
#include <windows.h>

#include <cstdint>

#include "exports/win32/virtual_memory_probe.h"

namespace gearbox {
namespace {

constexpr DWORD kReadableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                       PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                       PAGE_EXECUTE_WRITECOPY;

bool ReadableRegion(const MEMORY_BASIC_INFORMATION& region) {
  // The state comes first because Protect has no meaning for pages that are not committed.
  // PAGE_GUARD is a modifier added to a protection such as PAGE_READWRITE, so the readable mask
  // alone would accept a guard page.
  return region.State == MEM_COMMIT && (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 &&
         (region.Protect & kReadableProtections) != 0;
}

}  // namespace

bool VirtualMemoryProbe::IsReadable(const void* address, size_t bytes) const {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  // Refuses a range whose end would wrap round to a low address, which would skip the loop and
  // pass as readable.
  if (bytes > UINTPTR_MAX - at) return false;
  const uintptr_t end = at + bytes;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (::VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0) {
      return false;
    }
    if (!ReadableRegion(region)) return false;
    // Moves to the region's end, which may lie beyond the range.
    at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

}  // namespace gearbox
