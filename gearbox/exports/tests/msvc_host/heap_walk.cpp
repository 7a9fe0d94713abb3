// The walk of a Win32 heap.
#include "heap_walk.h"

extern "C" {
struct HeapEntry {  // PROCESS_HEAP_ENTRY
  void* lpData;
  uint32_t cbData;
  uint8_t cbOverhead;
  uint8_t iRegionIndex;
  uint16_t wFlags;
  uint8_t rest[24];
};
static_assert(sizeof(HeapEntry) == 40);
__declspec(dllimport) int HeapLock(void* heap);
__declspec(dllimport) int HeapUnlock(void* heap);
__declspec(dllimport) int HeapWalk(void* heap, HeapEntry* entry);
}

namespace {

constexpr uint16_t kBusy = 0x0004;  // PROCESS_HEAP_ENTRY_BUSY

}  // namespace

bool BlockInUseOn(void* heap, const void* block) {
  if (heap == nullptr || !HeapLock(heap)) return false;
  HeapEntry entry{};
  bool inUse = false;
  while (HeapWalk(heap, &entry)) {
    if (entry.lpData == block) {
      inUse = (entry.wFlags & kBusy) != 0;
      break;
    }
  }
  HeapUnlock(heap);
  return inUse;
}
