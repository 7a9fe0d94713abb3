// ucrtbase.dll's heap and free(), found without loading anything, and the process heap.
#include <windows.h>

#include <cstdint>

#include "exports/win32/runtime_heaps.h"

namespace gearbox {

RuntimeHeaps::RuntimeHeaps() {
  HMODULE runtime = nullptr;
  // Counted: the host may unload the runtime, and a free() of it must not point at nothing.
  if (!::GetModuleHandleExW(0, L"ucrtbase.dll", &runtime)) return;
  runtime_.reset(runtime);
  const auto release =
      reinterpret_cast<FreeFunction>(reinterpret_cast<void*>(::GetProcAddress(runtime, "free")));
  const auto heapHandle = reinterpret_cast<intptr_t (*)()>(
      reinterpret_cast<void*>(::GetProcAddress(runtime, "_get_heap_handle")));
  if (release == nullptr || heapHandle == nullptr) return;
  free_ = release;
  runtimeHeap_ = reinterpret_cast<HANDLE>(heapHandle());
}

HANDLE RuntimeHeaps::HeapOf(const void* block) const {
  if (runtimeHeap_ != nullptr && ::HeapValidate(runtimeHeap_, 0, block)) return runtimeHeap_;
  if (processHeap_ != nullptr && processHeap_ != runtimeHeap_ &&
      ::HeapValidate(processHeap_, 0, block)) {
    return processHeap_;
  }
  return nullptr;
}

std::optional<uint64_t> RuntimeHeaps::BlockSize(const void* block) const {
  const HANDLE heap = HeapOf(block);
  if (heap == nullptr) return std::nullopt;
  const SIZE_T bytes = ::HeapSize(heap, 0, block);
  if (bytes == static_cast<SIZE_T>(-1)) return std::nullopt;
  return bytes;
}

void RuntimeHeaps::Free(void* block) {
  const HANDLE heap = HeapOf(block);
  if (heap == nullptr) return;
  if (heap == runtimeHeap_) {
    free_(block);
  } else {
    ::HeapFree(heap, 0, block);
  }
}

}  // namespace gearbox
