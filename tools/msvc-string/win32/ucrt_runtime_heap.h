// The heap of the Universal C Runtime, ucrtbase.dll, which a host built by Microsoft's
// compiler with the runtime linked dynamically allocates from: loaded here by name, so that
// a MinGW-built host gives its long texts the blocks a Microsoft-built one would.
#pragma once

#include "msvc_std_string.h"
#include "unique_handle.h"

namespace msvc_string {

class UcrtRuntimeHeap final : public RuntimeHeap {
 public:
  // Loads ucrtbase.dll; without it (or its malloc and free) every Allocate gives null.
  UcrtRuntimeHeap();

  void* Allocate(size_t bytes) override;
  void Release(void* block) override;

 private:
  using MallocFunction = void* (*)(size_t);
  using FreeFunction = void (*)(void*);

  win32_handles::UniqueModule runtime_;
  MallocFunction malloc_ = nullptr;
  FreeFunction free_ = nullptr;
};

}  // namespace msvc_string
