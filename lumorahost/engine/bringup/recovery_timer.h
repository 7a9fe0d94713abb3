// How a recovery of the SDK tells the time and waits between its tries of a bring-up: the
// steady clock and a wait on the set-up runs' wake event, which the service's stop sets.
// Tests hand in their own.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/event.h"

namespace engine {

class RecoveryTimer {
 public:
  // Milliseconds of the steady clock.
  virtual uint64_t NowMs() = 0;
  // Waits `milliseconds`, less when `stopRequested` is raised (the stop then sets `wake`).
  // True when the whole wait passed without a stop.
  virtual bool Wait(uint64_t milliseconds, const std::atomic<int32_t>& stopRequested,
                    const kernel::Event& wake) = 0;

 protected:
  ~RecoveryTimer() = default;
};

class SystemRecoveryTimer final : public RecoveryTimer {
 public:
  uint64_t NowMs() override;
  bool Wait(uint64_t milliseconds, const std::atomic<int32_t>& stopRequested,
            const kernel::Event& wake) override;
};

// The wait before the next try after `failedTries` tries in a row have failed: 1, 2, 4, 8,
// 16 and 30 s, then 30 s each.
uint64_t RetryDelayMs(uint32_t failedTries);

}  // namespace engine
