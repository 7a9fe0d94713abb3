// The C runtime's heap as the host uses it: the Universal C Runtime's (ucrt_heap.cpp, a host
// linked as Microsoft's default project settings link it) or a heap of the host's own
// (private_heap.cpp, the heap of a host with its C runtime linked statically).
#pragma once

#include <stddef.h>

// Null when there is no block.
void* AllocateBlock(size_t bytes);
void ReleaseBlock(void* block);
// Whether `block` is a block of this heap in use, as the heap itself tells.
bool BlockInUse(const void* block);
