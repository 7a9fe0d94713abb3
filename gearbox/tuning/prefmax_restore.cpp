// The restore of PrefMax on behalf of a late teardown, serialised with that teardown and
// with the controller's writes.
#include "tuning/prefmax_restore.h"

#include <iostream>

#include "messages/exception_report.h"
#include "tuning/power_sharing.h"

namespace gearbox {

void PrefMaxRestore::Arm(const NexaSession& nexa) {
  const std::lock_guard lock(mutex_);
  nexa_ = &nexa;
  restored_ = false;
}

void PrefMaxRestore::Disarm(const std::function<void()>& release) {
  const std::lock_guard lock(mutex_);
  nexa_ = nullptr;
  release();
}

void PrefMaxRestore::Restore() noexcept {
  const std::lock_guard lock(mutex_);
  // A session whose framework session is not open may be opening it again on the sampling
  // thread: its library is not to be called from here.
  if (nexa_ == nullptr || restored_ || nexa_->Handle() == kNoSession) return;
  restored_ = true;
  try {
    ResetPrefMax(*nexa_);
    std::cerr << kPrefMaxRestoredLine << std::flush;
  } catch (...) {
    ReportCaughtException(std::cerr, "ResetPrefMax");
  }
}

bool PrefMaxRestore::WriteUnlessRestored(const std::function<bool()>& write) {
  const std::lock_guard lock(mutex_);
  return !restored_ && write();
}

}  // namespace gearbox
