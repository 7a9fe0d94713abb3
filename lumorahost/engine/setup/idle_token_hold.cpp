// The idle token held by the set-up thread.
#include "engine/setup/idle_token_hold.h"

#include <algorithm>

namespace engine {

namespace {
// How often the wait looks at the stop signal.
constexpr std::chrono::milliseconds kStopCheck{10};
}  // namespace

IdleTokenHold::IdleTokenHold(const kernel::Event& token, const std::atomic<int32_t>& stopRequested,
                             std::optional<std::chrono::milliseconds> bound)
    : token_(token) {
  if (!token_) {
    outcome_ = Outcome::NoProcessing;
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (stopRequested.load() != 0) {
      outcome_ = Outcome::StopRequested;
      return;
    }
    const auto left =
        bound ? *bound - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
              : kStopCheck;
    const auto slice = std::clamp(left, std::chrono::milliseconds(0), kStopCheck);
    switch (token_.Wait(static_cast<uint32_t>(slice.count()))) {
      case kernel::WaitResult::Signaled:
        outcome_ = Outcome::Held;
        return;
      case kernel::WaitResult::Failed:  // taken as a transform that does not end
        outcome_ = Outcome::TimedOut;
        return;
      case kernel::WaitResult::TimedOut:
        if (left <= std::chrono::milliseconds(0)) {
          outcome_ = Outcome::TimedOut;
          return;
        }
        break;
    }
  }
}

IdleTokenHold::~IdleTokenHold() {
  if (outcome_ == Outcome::Held) token_.Set();
}

}  // namespace engine
