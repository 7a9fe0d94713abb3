// The host's heap is one of its own, as that of a C runtime with a heap of its own (those
// before the Universal C Runtime, linked statically) is: no other module of the process can
// reach it.
#include <stdint.h>

#include "heap_walk.h"
#include "host_heap.h"

extern "C" {
__declspec(dllimport) void* HeapCreate(uint32_t options, size_t initialBytes, size_t maximumBytes);
}

namespace {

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

bool BlockInUse(const void* block) { return BlockInUseOn(Heap(), block); }
