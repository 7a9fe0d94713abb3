// An open registry key, closed when the object goes.
#pragma once

#include <windows.h>

#include <utility>

namespace koexp_standin {

// Owns at most one key handle, with null for none; a move leaves the source null, so one object
// alone closes the handle.
class UniqueRegistryKey {
 public:
  UniqueRegistryKey() = default;
  explicit UniqueRegistryKey(HKEY key) : key_(key) {}
  UniqueRegistryKey(UniqueRegistryKey&& other) noexcept
      : key_(std::exchange(other.key_, nullptr)) {}
  UniqueRegistryKey& operator=(UniqueRegistryKey&& other) noexcept {
    // Without this test a self-move would close the key and then keep the closed handle.
    if (this != &other) {
      Close();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  UniqueRegistryKey(const UniqueRegistryKey&) = delete;
  UniqueRegistryKey& operator=(const UniqueRegistryKey&) = delete;
  ~UniqueRegistryKey() { Close(); }

  HKEY get() const { return key_; }

 private:
  void Close() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }

  HKEY key_ = nullptr;
};

}  // namespace koexp_standin
