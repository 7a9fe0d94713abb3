// System error codes as the kernel-object layer reports them: the Windows numbers,
// which the native in-process forms reuse so callers see one set of values.
#pragma once

#include <cstdint>

namespace kernel {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
// Also the answer to creating a named object whose name another kind of object holds.
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorAlreadyExists = 183;

}  // namespace kernel
