// free() and the heap of the ucrtbase.dll the process loaded, found without loading
// anything.
#include <windows.h>

#include <cstdint>

#include "exports/win32/ucrt_heap.h"

namespace gearbox {

UcrtHeap::UcrtHeap() {
  // Whoever loaded the runtime keeps it loaded for as long as the process runs, so the
  // module found here outlives the call that uses it.
  const HMODULE runtime = ::GetModuleHandleW(L"ucrtbase.dll");
  if (runtime == nullptr) return;
  const auto release =
      reinterpret_cast<FreeFunction>(reinterpret_cast<void*>(::GetProcAddress(runtime, "free")));
  const auto heapHandle = reinterpret_cast<intptr_t (*)()>(
      reinterpret_cast<void*>(::GetProcAddress(runtime, "_get_heap_handle")));
  if (release == nullptr || heapHandle == nullptr) return;
  free_ = release;
  heap_ = reinterpret_cast<HANDLE>(heapHandle());
}

bool UcrtHeap::Holds(const void* block) const {
  return heap_ != nullptr && ::HeapValidate(heap_, 0, block) != FALSE;
}

}  // namespace gearbox
