// The worker thread of a context.
#include "frame_worker.h"

#include "worker_thread_name.h"

namespace koexp_standin {

// Runs one submitted frame at a time on a thread of its own. Submit queues it under mutex_; Loop
// waits out the delay, then writes the output with the lock released; Poll or Drop sets the state
// back to Idle. Submissions, drops and completions share one condition variable, hence notify_all.
FrameWorker::FrameWorker() : thread_([this] { Run(); }) {}

FrameWorker::~FrameWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool FrameWorker::Submit(const FramePair& frame, std::shared_ptr<const EffectSettings> settings,
                         std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    if (Busy()) return false;
    frame_ = frame;
    settings_ = std::move(settings);
    delay_ = delay;
    state_ = State::Queued;
  }
  changed_.notify_all();
  return true;
}

FrameWorker::Progress FrameWorker::Poll() {
  // A throw from the pipeline leaves state_ at Running, so without this test first Poll would
  // answer Running for good.
  if (failed_.load()) return Progress::Failed;
  std::lock_guard lock(mutex_);
  if (Busy()) return Progress::Running;
  if (state_ == State::Idle) return Progress::Nothing;
  state_ = State::Idle;
  return Progress::Finished;
}

void FrameWorker::Drop() {
  std::unique_lock lock(mutex_);
  dropping_ = true;
  changed_.notify_all();
  // dropping_ cuts short only the delay; a frame already in the pipeline is waited for until it is
  // written.
  changed_.wait(lock, [this] { return failed_.load() || !Busy(); });
  state_ = State::Idle;
  dropping_ = false;
}

// No exception leaves the thread: a failure is reported by Poll.
void FrameWorker::Run() {
  NameWorkerThread();
  try {
    Loop();
  } catch (...) {
    failed_.store(true);
    changed_.notify_all();
  }
}

void FrameWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || state_ == State::Queued; });
    if (stopping_) return;
    state_ = State::Running;
    // The slow-frame fault: a wait that a drop or the end of the worker cuts short.
    const bool cut = changed_.wait_for(lock, delay_, [this] { return stopping_ || dropping_; });
    if (!cut) {
      const FramePair frame = frame_;
      const std::shared_ptr<const EffectSettings> settings = settings_;
      // Unlocked so that Submit and Poll can answer at once during a long frame.
      lock.unlock();
      pipeline_.Run(frame, *settings);
      lock.lock();
    }
    settings_.reset();
    state_ = cut ? State::Idle : State::Finished;
    changed_.notify_all();
  }
}

}  // namespace koexp_standin
