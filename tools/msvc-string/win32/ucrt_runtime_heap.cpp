// ucrtbase.dll's malloc and free, found by name.
#include <windows.h>

#include "win32/ucrt_runtime_heap.h"

namespace msvc_string {

UcrtRuntimeHeap::UcrtRuntimeHeap() : runtime_(::LoadLibraryW(L"ucrtbase.dll")) {
  if (!runtime_) return;
  const auto allocate = reinterpret_cast<MallocFunction>(
      reinterpret_cast<void*>(::GetProcAddress(runtime_.get(), "malloc")));
  const auto release = reinterpret_cast<FreeFunction>(
      reinterpret_cast<void*>(::GetProcAddress(runtime_.get(), "free")));
  // Both or neither: a block from this malloc may only go back to the free of the same runtime.
  if (allocate != nullptr && release != nullptr) {
    malloc_ = allocate;
    free_ = release;
  }
}

void* UcrtRuntimeHeap::Allocate(size_t bytes) {
  return malloc_ != nullptr ? malloc_(bytes) : nullptr;
}

// Takes only blocks that `Allocate` gave: a non-null one implies that `free_` was found too.
void UcrtRuntimeHeap::Release(void* block) { free_(block); }

}  // namespace msvc_string
