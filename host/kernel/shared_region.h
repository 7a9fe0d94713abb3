// A named shared-memory region: a paging-file backed file mapping with one mapped view
// in the Windows build, an in-process block found by name in the native build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include "kernel/win32/unique_handle.h"
#else
#include <memory>
#endif

namespace kernel {

#ifndef _WIN32
namespace native {
struct RegionState;
}
#endif

class SharedRegion {
 public:
  SharedRegion() = default;

  // Creates the named region of `bytes` bytes, zero-filled, or opens it when it exists
  // already (AlreadyExisted() then says so). The view covers `bytes` bytes.
  static SharedRegion Create(const std::string& name, size_t bytes);
  // Opens an existing named region and maps its first `bytes` bytes.
  static SharedRegion Open(const std::string& name, size_t bytes);

  explicit operator bool() const { return data_ != nullptr; }
  uint32_t Error() const { return error_; }
  bool AlreadyExisted() const { return alreadyExisted_; }

  void* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint32_t error_ = 0;
  bool alreadyExisted_ = false;
  void* data_ = nullptr;
  size_t size_ = 0;
#ifdef _WIN32
  void MapView(size_t bytes);

  win32::UniqueKernelHandle mapping_;
  win32::UniqueMappedView view_;
#else
  std::shared_ptr<native::RegionState> state_;
#endif
};

}  // namespace kernel
