// lumorahost's owners of Win32 resources: one type per kind, each with its own "invalid"
// value and release call, so no handle outlives its owner or is released twice.
#pragma once

#include <cstdint>
#include <utility>

// The handle types of the Windows headers, named here without including them (their
// STRICT form, the one the MinGW-w64 and Windows SDK headers give by default).
struct HINSTANCE__;
struct HKEY__;
struct SC_HANDLE__;

namespace kernel::win32 {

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
  // For the kinds that point at an object with members (COM interfaces).
  pointer operator->() const { return value_; }

  pointer release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(pointer value = Traits::Invalid()) {
    pointer old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  // Where a call that hands out a new handle writes it; the one held before is released.
  pointer* put() {
    reset();
    return &value_;
  }

 private:
  pointer value_ = Traits::Invalid();
};

// Events, mutexes, mappings, threads, processes: NULL when absent, closed by CloseHandle.
struct KernelHandleTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer handle);
};

// Files and the like that CreateFile opens: INVALID_HANDLE_VALUE when absent, closed by
// CloseHandle.
struct FileHandleTraits {
  using pointer = void*;
  static pointer Invalid() { return reinterpret_cast<pointer>(static_cast<intptr_t>(-1)); }
  static void Close(pointer handle);
};

// A mapped view of a file mapping: NULL when absent, released by unmapping.
struct MappedViewTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer view);
};

// Memory the system allocated for the caller with LocalAlloc: NULL when absent.
struct LocalMemoryTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer memory);
};

// A handle of the service control manager or of a service in it: NULL when absent,
// closed by CloseServiceHandle.
struct ServiceHandleTraits {
  using pointer = SC_HANDLE__*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer handle);
};

// An open registry key: NULL when absent, closed by RegCloseKey.
struct RegistryKeyTraits {
  using pointer = HKEY__*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer key);
};

// An event source that RegisterEventSource opened: NULL when absent, closed by
// DeregisterEventSource.
struct EventSourceTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer source);
};

// A loaded module: NULL when absent, released by FreeLibrary.
struct ModuleTraits {
  using pointer = HINSTANCE__*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer module);
};

// Releases memory that COM's task allocator handed out (CoTaskMemFree).
void FreeCoTaskMemory(void* memory);

// Memory from COM's task allocator that holds `Element`s: NULL when absent.
template <typename Element>
struct CoTaskMemoryTraits {
  using pointer = Element*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer memory) { FreeCoTaskMemory(memory); }
};

// A COM interface pointer that holds one reference: NULL when absent, given back by
// Release.
template <typename Interface>
struct ComPointerTraits {
  using pointer = Interface*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer object) { object->Release(); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
using UniqueMappedView = UniqueHandle<MappedViewTraits>;
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;
using UniqueServiceHandle = UniqueHandle<ServiceHandleTraits>;
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;
using UniqueEventSource = UniqueHandle<EventSourceTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
template <typename Element>
using UniqueCoTaskMemory = UniqueHandle<CoTaskMemoryTraits<Element>>;
template <typename Interface>
using ComPointer = UniqueHandle<ComPointerTraits<Interface>>;

}  // namespace kernel::win32
