// The set-up thread's launcher.
#include "frames/setup_launcher.h"

#include "engine/engine_state.h"
#include "os/thread_priority.h"

namespace frames {

SetupStarter::Outcome SetupLauncher::Start(uint32_t& error) {
  std::lock_guard lock(mutex_);
  error = 0;
  if (stopping_) return Outcome::StopRequested;
  // The worker starts a run only after the last one has said it is done, but that thread
  // may still be on its way out: it is joined only when it has ended, never waited for.
  if (!thread_.WaitFor(std::chrono::milliseconds(0))) return Outcome::Busy;
  // The worker that starts a run is raised; the run is ordinary work.
  const auto run = [this] {
    threads::ResetCurrentThreadPriority();
    procedure_(&run_);
  };
  return thread_.Start(run, error) ? Outcome::Started : Outcome::Failed;
}

// Under the lock that every start holds: a start has either run to its end before this,
// or finds the refusal.
void SetupLauncher::RefuseStarts() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
}

void SetupLauncher::RequestStop() {
  RefuseStarts();
  stopRequested_.store(1);
  // A recovery that waits for its next try ends at once.
  run_.state.recoveryWake.Set();
}

bool SetupLauncher::StopAndWait(std::chrono::milliseconds bound) {
  RefuseStarts();
  return thread_.WaitFor(bound);
}

void SetupLauncher::RunHere() {
  run_.onServiceStart = true;
  procedure_(&run_);
  run_.onServiceStart = false;
}

}  // namespace frames
