// A context's worker thread: it runs one submitted frame at a time with the effect
// settings that held when it was submitted, writing the output only between the
// submission and the poll that reports the frame finished. Started with the object,
// stopped and joined when it goes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "effect_pipeline.h"
#include "effect_settings.h"
#include "image_record.h"

namespace koexp_standin {

class FrameWorker {
 public:
  enum class Progress {
    Nothing,   // no frame submitted since the last one finished or was dropped
    Running,   // the frame is not written yet
    Finished,  // the output is written; the frame is handed back with this answer
    Failed,    // the worker stopped on an error of its own
  };

  FrameWorker();
  ~FrameWorker();
  FrameWorker(const FrameWorker&) = delete;
  FrameWorker& operator=(const FrameWorker&) = delete;

  // Hands `frame` to the thread, which writes it with `settings` after `delay`. False
  // while an earlier frame is still running. A finished frame that nobody polled is
  // forgotten. The settings are shared, never copied: nobody changes them once made.
  bool Submit(const FramePair& frame, std::shared_ptr<const EffectSettings> settings,
              std::chrono::milliseconds delay);
  Progress Poll();
  // Forgets the submitted frame; once this returns the worker no longer touches it.
  void Drop();

 private:
  enum class State { Idle, Queued, Running, Finished };

  // A frame submitted and not yet written or dropped. The caller holds mutex_.
  bool Busy() const { return state_ == State::Queued || state_ == State::Running; }
  void Run();
  void Loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Idle;
  bool dropping_ = false;
  bool stopping_ = false;
  std::atomic<bool> failed_{false};
  FramePair frame_{};
  std::shared_ptr<const EffectSettings> settings_;
  std::chrono::milliseconds delay_{0};
  EffectPipeline pipeline_;  // the thread's alone
  std::thread thread_;       // last: it starts once everything above is set
};

}  // namespace koexp_standin
