// The monitor between a tuning session and the console events that end its process.
#include "tuning/session_stop.h"

namespace gearbox {

void SessionStop::Begin() {
  const std::lock_guard lock(mutex_);
  running_ = true;
  endNow_ = false;
}

void SessionStop::Finish() {
  {
    const std::lock_guard lock(mutex_);
    running_ = false;
    endNow_ = false;
  }
  changed_.notify_all();
}

void SessionStop::SleepPeriod(std::chrono::milliseconds period) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, period, [this] { return endNow_; });
}

bool SessionStop::EndNow(std::atomic<bool>& exitRequested, std::chrono::milliseconds budget) {
  std::unique_lock lock(mutex_);
  if (!running_) return true;
  exitRequested.store(true);
  endNow_ = true;
  changed_.notify_all();
  return changed_.wait_for(lock, budget, [this] { return !running_; });
}

}  // namespace gearbox
