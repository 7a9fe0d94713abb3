// One owner per kind of Win32 handle for the stand-ins and the tools, each kind with the
// value that means "none" and the call that closes it, and an owner of a COM interface.
#pragma once

#include <windows.h>
#include <winsvc.h>

#include <utility>

namespace win32_handles {

template <typename Traits>
class UniqueHandle {
 public:
  using pointer = typename Traits::pointer;

  UniqueHandle() = default;
  explicit UniqueHandle(pointer value) : value_(value) {}
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  pointer get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::Invalid(); }

  // Gives the handle up: the caller owns it from now on.
  pointer release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(pointer value = Traits::Invalid()) {
    const pointer old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  // Where a call that opens a handle writes it; the handle held so far is closed first.
  pointer* put() {
    reset();
    return &value_;
  }

 private:
  pointer value_ = Traits::Invalid();
};

// Events, pipes, mappings, threads, processes: NULL when absent.
struct KernelHandleTraits {
  using pointer = HANDLE;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer handle) { ::CloseHandle(handle); }
};

// Files and Toolhelp snapshots: INVALID_HANDLE_VALUE when absent.
struct FileHandleTraits {
  using pointer = HANDLE;
  static pointer Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(pointer handle) { ::CloseHandle(handle); }
};

struct RegistryKeyTraits {
  using pointer = HKEY;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer key) { ::RegCloseKey(key); }
};

// The control manager and the services opened through it.
struct ServiceHandleTraits {
  using pointer = SC_HANDLE;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer service) { ::CloseServiceHandle(service); }
};

// A library loaded with LoadLibrary.
struct ModuleTraits {
  using pointer = HMODULE;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer module) { ::FreeLibrary(module); }
};

// A view of a file mapping, released by unmapping it.
struct MappedViewTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer view) { ::UnmapViewOfFile(view); }
};

template <typename Interface>
struct ComTraits {
  using pointer = Interface*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer object) { object->Release(); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;
using UniqueServiceHandle = UniqueHandle<ServiceHandleTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueMappedView = UniqueHandle<MappedViewTraits>;

// A COM interface pointer that holds one reference, released when the owner goes.
template <typename Interface>
class ComPointer : public UniqueHandle<ComTraits<Interface>> {
 public:
  using UniqueHandle<ComTraits<Interface>>::UniqueHandle;
  Interface* operator->() const { return this->get(); }
};

}  // namespace win32_handles
