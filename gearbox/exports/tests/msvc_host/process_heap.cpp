// The host's heap is the process heap, as on Windows that of the Universal C Runtime is,
// whether the host links it dynamically or statically: the heap a host with its runtime
// linked statically allocates from.
#include "heap_walk.h"
#include "host_heap.h"

extern "C" {
__declspec(dllimport) void* GetProcessHeap();
}

void* AllocateBlock(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }

void ReleaseBlock(void* block) { HeapFree(GetProcessHeap(), 0, block); }

bool BlockInUse(const void* block) { return BlockInUseOn(GetProcessHeap(), block); }
