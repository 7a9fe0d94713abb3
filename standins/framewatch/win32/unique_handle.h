// One owning wrapper per kind of Windows handle, each with its own "none" value and close.
#pragma once

#include <windows.h>

#include <utility>

namespace framewatch_standin {

// Owns one Windows handle and closes it through its traits on destruction, on reset or when a move
// assignment replaces it. A move leaves None() behind, so the source's destructor closes nothing.
// The traits supply the handle type, its empty value and the matching close call.
template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type value) : value_(value) {}
  UniqueHandle(UniqueHandle&& other) noexcept
      : value_(std::exchange(other.value_, Traits::None())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, Traits::None()));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Type get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::None(); }
  // The held handle is closed before the new one is stored, so `value` must not be the handle
  // already held.
  void reset(Type value = Traits::None()) {
    if (value_ != Traits::None()) Traits::Close(value_);
    value_ = value;
  }

 private:
  Type value_ = Traits::None();
};

struct KernelHandleTraits {
  using Type = HANDLE;
  // Null is what CreateEvent and CreateFileMapping return on failure; CreateFile's
  // INVALID_HANDLE_VALUE would count as a held handle.
  static Type None() { return nullptr; }
  static void Close(Type handle) { ::CloseHandle(handle); }
};

struct RegistryKeyTraits {
  using Type = HKEY;
  static Type None() { return nullptr; }
  static void Close(Type key) { ::RegCloseKey(key); }
};

struct MappedViewTraits {
  using Type = void*;
  static Type None() { return nullptr; }
  static void Close(Type view) { ::UnmapViewOfFile(view); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;
using UniqueMappedView = UniqueHandle<MappedViewTraits>;

}  // namespace framewatch_standin
