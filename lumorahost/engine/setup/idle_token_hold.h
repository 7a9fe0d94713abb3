// The processing thread's idle token (the LOCAL completion event), held by the set-up
// thread while it reconfigures the SDK. The worker hands no frame over while a set-up
// runs, so once the transform in progress, if any, has given the token back, no SDK call
// of the processing thread overlaps a configuration: a frame handed over before the
// change is processed whole with the effects it was handed over for.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "os/event.h"

namespace engine {

class IdleTokenHold {
 public:
  enum class Outcome {
    Held,           // taken; given back when the hold ends
    NoProcessing,   // no token exists: no processing thread runs yet (the service's start)
    TimedOut,       // the transform in progress did not end within the bound
    StopRequested,  // the service's stop came first
  };

  // Waits for the token at most `bound` (without one: until it comes), and no longer once
  // `stopRequested` is raised.
  IdleTokenHold(const kernel::Event& token, const std::atomic<int32_t>& stopRequested,
                std::optional<std::chrono::milliseconds> bound);
  ~IdleTokenHold();
  IdleTokenHold(const IdleTokenHold&) = delete;
  IdleTokenHold& operator=(const IdleTokenHold&) = delete;

  Outcome Result() const { return outcome_; }

 private:
  const kernel::Event& token_;
  Outcome outcome_ = Outcome::TimedOut;
};

}  // namespace engine
