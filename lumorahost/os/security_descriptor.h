// A security descriptor for named kernel objects, converted from SDDL text. The Windows
// build hands it to the objects it creates; the in-process objects of the native build
// have no security, so there it holds nothing.
#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
#include "os/win32/unique_handle.h"
#endif

namespace kernel {

class SecurityDescriptor {
 public:
  SecurityDescriptor() = default;

  // Converts `sddl` (SDDL revision 1); Error() says why it could not be.
  static SecurityDescriptor FromSddl(const std::string& sddl);

  explicit operator bool() const;
  uint32_t Error() const { return error_; }

#ifdef _WIN32
  // The self-relative descriptor, for a SECURITY_ATTRIBUTES record.
  void* get() const { return descriptor_.get(); }
#endif

 private:
  uint32_t error_ = 0;
#ifdef _WIN32
  win32::UniqueLocalMemory descriptor_;
#endif
};

}  // namespace kernel
