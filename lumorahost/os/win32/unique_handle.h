// One owning wrapper per kind of Win32 handle, each with its own "invalid" value and
// close call, so no handle outlives its owner or is closed twice.
#pragma once

#include <utility>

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

  pointer release() { return std::exchange(value_, Traits::Invalid()); }
  void reset(pointer value = Traits::Invalid()) {
    pointer old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  pointer value_ = Traits::Invalid();
};

// Events, mutexes, mappings, threads, processes: NULL when absent.
struct KernelHandleTraits {
  using pointer = void*;
  static pointer Invalid() { return nullptr; }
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

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueMappedView = UniqueHandle<MappedViewTraits>;
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;

}  // namespace kernel::win32
