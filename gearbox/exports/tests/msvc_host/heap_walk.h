// The kernel32 heap calls of the hosts whose heap is a Win32 heap, and the heap's own walk,
// which tells whether a block is one of its blocks in use.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
__declspec(dllimport) void* HeapAlloc(void* heap, uint32_t flags, size_t bytes);
__declspec(dllimport) int HeapFree(void* heap, uint32_t flags, void* block);
}

// Whether `block` is a block in use of `heap`, by a walk of it with the heap locked, since
// other threads of the process (the system's own) may use it meanwhile.
bool BlockInUseOn(void* heap, const void* block);
