// An owned COM interface pointer: released when its owner goes, never twice.
#pragma once

#include <utility>

namespace wallpaper::win32 {

template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }

  Interface* operator->() const { return pointer_; }
  Interface* Get() const { return pointer_; }
  // Where a creating call writes the new pointer; the previous one is released first.
  Interface** Put() {
    if (Interface* old = std::exchange(pointer_, nullptr)) old->Release();
    return &pointer_;
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace wallpaper::win32
