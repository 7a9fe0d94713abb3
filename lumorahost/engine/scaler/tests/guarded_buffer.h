// A byte buffer with guard bytes before and after it. Natively under AddressSanitizer the
// guards are also poisoned, so any read or write of them stops the test where it happens;
// elsewhere GuardsIntact finds writes afterwards.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in an #if of its own, because a compiler without __has_feature cannot parse the call.
#define SCALER_TEST_POISONS_GUARDS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer through this macro; defining the same value twice is allowed.
#define SCALER_TEST_POISONS_GUARDS 1
#endif
#if defined(SCALER_TEST_POISONS_GUARDS)
#include <sanitizer/asan_interface.h>
#endif

class GuardedBuffer {
 public:
  static constexpr size_t kGuardBytes = 64;
  static constexpr uint8_t kGuardByte = 0xa7;

  // Guards are poisoned only after the vector is filled.
  explicit GuardedBuffer(const std::vector<uint8_t>& contents)
      : bytes_(contents.size() + 2 * kGuardBytes, kGuardByte), size_(contents.size()) {
    std::copy(contents.begin(), contents.end(), bytes_.begin() + kGuardBytes);
    SetGuardsPoisoned(true);
  }
  // Runs before bytes_ is destroyed, so its memory goes back to the allocator unpoisoned.
  ~GuardedBuffer() { SetGuardsPoisoned(false); }
  // Copying the vector would read the poisoned guards.
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  // Stays valid for the object's lifetime, as bytes_ is never resized. For empty contents it
  // points at the rear guard.
  uint8_t* data() { return bytes_.data() + kGuardBytes; }

  std::vector<uint8_t> Contents() const {
    return {bytes_.begin() + kGuardBytes, bytes_.begin() + kGuardBytes + size_};
  }

  bool GuardsIntact() {
    // The check reads the guards itself, so the poison is lifted for the loop and put back
    // afterwards.
    SetGuardsPoisoned(false);
    bool intact = true;
    for (size_t i = 0; i < kGuardBytes; ++i) {
      intact = intact && bytes_[i] == kGuardByte && bytes_[kGuardBytes + size_ + i] == kGuardByte;
    }
    SetGuardsPoisoned(true);
    return intact;
  }

 private:
  // Does nothing without AddressSanitizer, which leaves the parameter unused.
  void SetGuardsPoisoned([[maybe_unused]] bool poisoned) {
#if defined(SCALER_TEST_POISONS_GUARDS)
    uint8_t* before = bytes_.data();
    uint8_t* after = bytes_.data() + kGuardBytes + size_;
    if (poisoned) {
      ASAN_POISON_MEMORY_REGION(before, kGuardBytes);
      ASAN_POISON_MEMORY_REGION(after, kGuardBytes);
    } else {
      ASAN_UNPOISON_MEMORY_REGION(before, kGuardBytes);
      ASAN_UNPOISON_MEMORY_REGION(after, kGuardBytes);
    }
#endif
  }

  std::vector<uint8_t> bytes_;
  size_t size_;
};
