// The heap of the Universal C Runtime (ucrtbase.dll), which a host that links its C runtime
// dynamically shares with every module of the process: its long std::string texts live
// there.
#pragma once

#include <windows.h>

#include "exports/std_string_argument.h"

namespace gearbox {

class UcrtHeap final : public HostHeap {
 public:
  // Finds free() and the heap of ucrtbase.dll when the process has already loaded it.
  // gearbox never loads it: a runtime that the host did not load holds none of its blocks.
  UcrtHeap();

  // Asks the heap itself (HeapValidate): ucrtbase.dll is loaded into nearly every process
  // by the system's own libraries, so its presence does not tell that the host allocates
  // from it.
  bool Holds(const void* block) const override;
  void Free(void* block) override { free_(block); }

 private:
  using FreeFunction = void (*)(void*);
  FreeFunction free_ = nullptr;
  HANDLE heap_ = nullptr;
};

}  // namespace gearbox
