// The set-up thread's launcher.
#include "frames/setup_launcher.h"

namespace frames {

bool SetupLauncher::Start(uint32_t& error) {
  std::lock_guard lock(mutex_);
  error = 0;
  if (stopping_) return false;
  // The worker starts a run only after the last one has said it is done, so this join
  // only waits for that thread to return.
  run_.WaitFor(threads::kWaitWithoutBound);
  return run_.Start([procedure = procedure_] { procedure(nullptr); }, error);
}

bool SetupLauncher::StopAndWait(std::chrono::milliseconds bound) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  return run_.WaitFor(bound);
}

}  // namespace frames
