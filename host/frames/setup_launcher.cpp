// The set-up thread's launcher.
#include "frames/setup_launcher.h"

#include <system_error>

namespace frames {

bool SetupLauncher::Start(uint32_t& error) {
  std::lock_guard lock(mutex_);
  error = 0;
  if (stopping_) return false;
  // The worker starts a run only after the last one has said it is done, so this join
  // only waits for that thread to return.
  if (run_.joinable()) run_.join();
  try {
    run_ = std::thread([procedure = procedure_] { procedure(nullptr); });
    return true;
  } catch (const std::system_error& failure) {
    error = static_cast<uint32_t>(failure.code().value());
    return false;
  }
}

void SetupLauncher::StopAndWait() {
  std::thread run;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    run = std::move(run_);
  }
  if (run.joinable()) run.join();
}

}  // namespace frames
