// One owning wrapper per kind of Win32 handle, each with the value that means "none" for
// its kind and its own release call, so that no handle outlives its owner or is released
// twice.
#pragma once

#include <windows.h>

#include <utility>

namespace gearbox {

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

  // Gives up ownership without releasing.
  pointer release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(pointer value = Traits::Invalid()) {
    const pointer old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  pointer value_ = Traits::Invalid();
};

// Events, threads, processes and pipe ends: NULL when absent.
struct KernelHandleTraits {
  using pointer = HANDLE;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer handle) { ::CloseHandle(handle); }
};

// Files opened with CreateFile: INVALID_HANDLE_VALUE when absent.
struct FileHandleTraits {
  using pointer = HANDLE;
  static pointer Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(pointer handle) { ::CloseHandle(handle); }
};

// Toolhelp snapshots: INVALID_HANDLE_VALUE when absent.
struct SnapshotHandleTraits {
  using pointer = HANDLE;
  static pointer Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(pointer handle) { ::CloseHandle(handle); }
};

// Loaded libraries: NULL when absent, released by FreeLibrary.
struct ModuleTraits {
  using pointer = HMODULE;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer module) { ::FreeLibrary(module); }
};

// Open registry keys: NULL when absent.
struct RegistryKeyTraits {
  using pointer = HKEY;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer key) { ::RegCloseKey(key); }
};

// Blocks of the process heap: NULL when absent.
struct HeapBlockTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
  static void Close(pointer block) { ::HeapFree(::GetProcessHeap(), 0, block); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueSnapshot = UniqueHandle<SnapshotHandleTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;
using UniqueHeapBlock = UniqueHandle<HeapBlockTraits>;

}  // namespace gearbox
