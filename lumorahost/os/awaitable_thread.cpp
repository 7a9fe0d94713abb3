// The awaitable thread.
#include "os/awaitable_thread.h"

#include <system_error>

namespace threads {

// Runs one body at a time on a thread that reports its own end through a shared Ending, because
// std::thread::join takes no time limit. Start gives the new thread its share of the Ending,
// WaitFor waits there for done and only then joins, and the destructor detaches a thread that a
// zero wait finds still running.
AwaitableThread::~AwaitableThread() {
  if (!thread_.joinable()) return;
  if (WaitFor(std::chrono::milliseconds(0))) return;
  thread_.detach();
}

bool AwaitableThread::Start(std::function<void()> body, uint32_t& error) {
  error = 0;
  if (thread_.joinable()) return false;
  try {
    // The thread holds its own share, so after a detach it can still lock and signal once this
    // object is gone.
    auto ending = std::make_shared<Ending>();
    thread_ = std::thread([ending, body = std::move(body)] {
      body();
      std::lock_guard lock(ending->mutex);
      ending->done = true;
      ending->ended.notify_all();
    });
    ending_ = std::move(ending);
    return true;
  } catch (const std::system_error& failure) {
    error = static_cast<uint32_t>(failure.code().value());
    return false;
  } catch (const std::bad_alloc&) {
    error = 8;  // not enough memory, as the system says it
    return false;
  }
}

bool AwaitableThread::WaitFor(std::chrono::milliseconds bound) {
  if (!thread_.joinable()) return true;
  {
    std::unique_lock lock(ending_->mutex);
    const auto ended = [this] { return ending_->done; };
    // Adding milliseconds::max() to the current time, as a timed wait does, would overflow, so
    // waiting without a bound takes its own branch.
    if (bound == kWaitWithoutBound) {
      ending_->ended.wait(lock, ended);
    } else if (!ending_->ended.wait_for(lock, bound, ended)) {
      return false;
    }
  }
  thread_.join();
  ending_.reset();
  return true;
}

}  // namespace threads
