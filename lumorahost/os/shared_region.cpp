// Named shared region: the operating-system form is chosen here, once.
#include "os/shared_region.h"

#include <utility>

#ifdef _WIN32
#include "os/win32/shared_region.inc"
#else
#include "os/native/shared_region.inc"
#endif

namespace kernel {

// A moved-from region owns no view any more, so it must not point into one either.
SharedRegion::SharedRegion(SharedRegion&& other) noexcept { *this = std::move(other); }

SharedRegion& SharedRegion::operator=(SharedRegion&& other) noexcept {
  if (this != &other) {
    MoveSystemObjectsFrom(other);
    error_ = std::exchange(other.error_, 0);
    alreadyExisted_ = std::exchange(other.alreadyExisted_, false);
    viewFailed_ = std::exchange(other.viewFailed_, false);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace kernel
