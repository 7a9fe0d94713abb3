// A named shared-memory region: a paging-file backed file mapping with one mapped view
// in the Windows build, an in-process block found by name in the native build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "os/security_descriptor.h"

#ifdef _WIN32
#include "os/win32/unique_handle.h"
#else
#include <memory>
#endif

namespace kernel {

#ifndef _WIN32
namespace native {
struct RegionState;
}
#endif

// How an opened region is mapped: a reader that only reads asks for no more, so an access
// list that grants it only reading lets it in.
enum class RegionAccess { ReadWrite, ReadOnly };

class SharedRegion {
 public:
  SharedRegion() = default;

  // Creates the named region of `bytes` bytes, zero-filled, and maps all of it. When a
  // region of that name exists already, nothing is mapped: AlreadyExisted() says so,
  // Error() is kErrorAlreadyExists, and the object holds the existing region open until
  // it goes. A new region gets `security` when given (it fails with the descriptor's
  // error when the descriptor is not usable); the handle is never inherited.
  static SharedRegion Create(const std::string& name, size_t bytes,
                             const SecurityDescriptor* security = nullptr);
  // Opens an existing named region and maps its first `bytes` bytes (at least one). A view
  // opened ReadOnly must not be written (on Windows a write faults).
  static SharedRegion Open(const std::string& name, size_t bytes,
                           RegionAccess access = RegionAccess::ReadWrite);

  SharedRegion(SharedRegion&& other) noexcept;
  SharedRegion& operator=(SharedRegion&& other) noexcept;
  SharedRegion(const SharedRegion&) = delete;
  SharedRegion& operator=(const SharedRegion&) = delete;
  ~SharedRegion() = default;

  // True while a view is mapped.
  explicit operator bool() const { return data_ != nullptr; }
  uint32_t Error() const { return error_; }
  bool AlreadyExisted() const { return alreadyExisted_; }
  // True when the region was there but no view of it could be mapped (Error() says why).
  bool ViewFailed() const { return viewFailed_; }
#ifdef _WIN32
  // The Win32 handle, still owned by this object.
  void* NativeHandle() const { return mapping_.get(); }
#endif

  void* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint32_t error_ = 0;
  bool alreadyExisted_ = false;
  bool viewFailed_ = false;
  void* data_ = nullptr;
  size_t size_ = 0;

  // Takes over what keeps `other`'s region open and mapped, in the form of the build.
  void MoveSystemObjectsFrom(SharedRegion& other);
#ifdef _WIN32
  void MapView(size_t bytes, RegionAccess access);

  win32::UniqueKernelHandle mapping_;
  win32::UniqueMappedView view_;
#else
  std::shared_ptr<native::RegionState> state_;
#endif
};

}  // namespace kernel
