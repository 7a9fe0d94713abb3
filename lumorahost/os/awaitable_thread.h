// A thread whose end can be awaited with a bound, so that a stop can give up on a thread
// that does not end (one held inside a library call) instead of hanging with it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace threads {

inline constexpr std::chrono::milliseconds kWaitWithoutBound = std::chrono::milliseconds::max();
// How long an owner that goes away waits for its thread before leaving it to run.
inline constexpr std::chrono::milliseconds kOwnerEndWait{10000};

class AwaitableThread {
 public:
  AwaitableThread() = default;
  // Joins a thread that has ended; one still running is left to run until the process
  // ends (its owner has given up on it).
  ~AwaitableThread();
  AwaitableThread(const AwaitableThread&) = delete;
  AwaitableThread& operator=(const AwaitableThread&) = delete;

  // Runs `body` on a new thread. False, with the system's reason in `error`, when the
  // thread cannot be started or one started earlier has not been awaited yet.
  bool Start(std::function<void()> body, uint32_t& error);
  // True once no thread runs any more: none was started, or it ended and was joined.
  // False when it still runs after `bound`.
  bool WaitFor(std::chrono::milliseconds bound);
  bool Started() const { return thread_.joinable(); }

 private:
  struct Ending {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };

  std::shared_ptr<Ending> ending_;
  std::thread thread_;
};

}  // namespace threads
