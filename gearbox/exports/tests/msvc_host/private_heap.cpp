// The host's heap is one of its own, as the heap of a C runtime linked statically into the
// host is: no other module of the process can reach it.
#include <stdint.h>

#include "host_heap.h"

extern "C" {
__declspec(dllimport) void* HeapCreate(uint32_t options, size_t initialBytes, size_t maximumBytes);
__declspec(dllimport) void* HeapAlloc(void* heap, uint32_t flags, size_t bytes);
__declspec(dllimport) int HeapFree(void* heap, uint32_t flags, void* block);
struct HeapEntry {  // PROCESS_HEAP_ENTRY
  void* lpData;
  uint32_t cbData;
  uint8_t cbOverhead;
  uint8_t iRegionIndex;
  uint16_t wFlags;
  uint8_t rest[24];
};
static_assert(sizeof(HeapEntry) == 40);
__declspec(dllimport) int HeapWalk(void* heap, HeapEntry* entry);
}

namespace {

constexpr uint16_t kBusy = 0x0004;  // PROCESS_HEAP_ENTRY_BUSY

// Made on first use; the host runs one thread.
void* heap = nullptr;

void* Heap() {
  if (heap == nullptr) heap = HeapCreate(0, 0, 0);
  return heap;
}

}  // namespace

void* AllocateBlock(size_t bytes) {
  return Heap() != nullptr ? HeapAlloc(Heap(), 0, bytes) : nullptr;
}

void ReleaseBlock(void* block) { HeapFree(Heap(), 0, block); }

bool BlockInUse(const void* block) {
  HeapEntry entry{};
  while (HeapWalk(Heap(), &entry)) {
    if (entry.lpData == block) return (entry.wFlags & kBusy) != 0;
  }
  return false;
}
