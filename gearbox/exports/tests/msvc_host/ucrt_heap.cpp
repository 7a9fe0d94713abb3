// The host's heap is the Universal C Runtime's: ucrtbase.dll's malloc and free, imported as
// a host whose runtime is linked dynamically imports them, and its own walk of its heap.
#include "host_heap.h"

extern "C" {
__declspec(dllimport) void* malloc(size_t bytes);
__declspec(dllimport) void free(void* block);
struct _HEAPINFO {
  int* _pentry;
  size_t _size;
  int _useflag;
};
__declspec(dllimport) int _heapwalk(_HEAPINFO* entry);
}

namespace {

constexpr int kHeapOk = -2;
constexpr int kUsedEntry = 1;

}  // namespace

void* AllocateBlock(size_t bytes) { return malloc(bytes); }

void ReleaseBlock(void* block) { free(block); }

bool BlockInUse(const void* block) {
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == kHeapOk) {
    if (entry._pentry == block) return entry._useflag == kUsedEntry;
  }
  return false;
}
