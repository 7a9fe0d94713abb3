// The heaps a host's C runtime takes its long std::string texts from: the Universal C
// Runtime's (ucrtbase.dll), which a host that links it dynamically shares with every module
// of the process, and the process heap. On Windows the two are one: the Universal C Runtime
// allocates from the process heap, linked dynamically or statically. Under Wine ucrtbase.dll
// keeps a heap of its own.
#pragma once

#include <windows.h>

#include "exports/std_string_argument.h"
#include "os/win32/unique_handle.h"

namespace gearbox {

class RuntimeHeaps final : public HostHeap {
 public:
  // Finds free() and the heap of ucrtbase.dll when the process has already loaded it
  // (gearbox never loads it: a runtime that the host did not load holds none of its blocks),
  // and holds a reference on it until destroyed, so that it stays loaded for as long as a
  // block of it may still be freed here.
  RuntimeHeaps();

  // Asks each heap itself (HeapValidate, then HeapSize): ucrtbase.dll is loaded into nearly
  // every process by the system's own libraries, so its presence does not tell that the
  // host allocates from it.
  std::optional<uint64_t> BlockSize(const void* block) const override;
  // Through ucrtbase.dll's free() for a block of its heap, HeapFree for one of the process
  // heap.
  void Free(void* block) override;

 private:
  using FreeFunction = void (*)(void*);
  // The heap among the two that holds `block`, or null.
  HANDLE HeapOf(const void* block) const;

  UniqueModule runtime_;
  FreeFunction free_ = nullptr;
  HANDLE runtimeHeap_ = nullptr;
  HANDLE processHeap_ = ::GetProcessHeap();
};

}  // namespace gearbox
