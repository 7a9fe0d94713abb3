// Whether memory of this process can be read, from the virtual memory's own map: a pointer
// from a host is followed only into committed, readable pages.
#pragma once

#include "exports/std_string_argument.h"

namespace gearbox {

class VirtualMemoryProbe final : public MemoryProbe {
 public:
  // True when every page of [address, address + bytes) is committed and readable (no guard
  // page, no page without access); an empty range is readable.
  bool IsReadable(const void* address, size_t bytes) const override;
};

}  // namespace gearbox
