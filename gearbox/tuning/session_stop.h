// How a running tuning session is told to end. Ctrl-C only sets ExitRequested, which the
// sampling thread reads once per sample. A console that closes, a log-off, a shutdown or
// Ctrl-Break ends the process as soon as its handler returns, so that handler also cuts
// the sampling sleep short and waits for the session's teardown to put PrefMax back.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace gearbox {

class SessionStop {
 public:
  // The session's controller phase begins: from here to Finish, EndNow waits for it.
  void Begin();
  // The teardown has ended: wakes whoever waits in EndNow.
  void Finish();
  // Sleeps for `period`, or until EndNow asks the session to end, whichever comes first.
  void SleepPeriod(std::chrono::milliseconds period);
  // When a session runs: sets `exitRequested`, wakes the sampling sleep and waits until
  // the teardown has ended, for at most `budget`. True when no session runs or its
  // teardown ended within the budget.
  bool EndNow(std::atomic<bool>& exitRequested, std::chrono::milliseconds budget);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool endNow_ = false;
};

}  // namespace gearbox
