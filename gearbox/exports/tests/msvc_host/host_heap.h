// The C runtime's heap as the host uses it: the Universal C Runtime's (ucrt_heap.cpp, a host
// linked as Microsoft's default project settings link it), the process heap
// (process_heap.cpp, which on Windows is that runtime's heap too, linked dynamically or
// statically), or a heap of the host's own (own_heap.cpp, as that of a runtime with a heap
// of its own).
#pragma once

#include <stddef.h>

// Null when there is no block.
void* AllocateBlock(size_t bytes);
void ReleaseBlock(void* block);
// Whether `block` is a block of this heap in use, as the heap itself tells.
bool BlockInUse(const void* block);
