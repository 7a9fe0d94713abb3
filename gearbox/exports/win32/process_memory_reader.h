// Copies of this process's memory that fail cleanly: a pointer from a host is read through
// ReadProcessMemory, never followed.
#pragma once

#include "exports/std_string_argument.h"

namespace gearbox {

class ProcessMemoryReader final : public MemoryReader {
 public:
  // True when every page of [address, address + bytes) is committed and readable (no guard
  // page, no page without access) and the copy succeeded; an empty range is read.
  bool Copy(const void* address, void* into, size_t bytes) const override;
};

}  // namespace gearbox
