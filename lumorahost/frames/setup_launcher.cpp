// The set-up thread's launcher.
#include "frames/setup_launcher.h"

namespace frames {

bool SetupLauncher::Start(uint32_t& error) {
  std::lock_guard lock(mutex_);
  error = 0;
  if (stopping_) return false;
  // The worker starts a run only after the last one has said it is done, so this join
  // only waits for that thread to return.
  thread_.WaitFor(threads::kWaitWithoutBound);
  return thread_.Start([this] { procedure_(&run_); }, error);
}

bool SetupLauncher::StopAndWait(std::chrono::milliseconds bound) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  return thread_.WaitFor(bound);
}

}  // namespace frames
