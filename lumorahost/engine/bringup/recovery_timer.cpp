// The recovery's clock and waits, and the schedule of its tries.
#include "engine/bringup/recovery_timer.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "diagnostics/repeated_message.h"

namespace engine {

uint64_t SystemRecoveryTimer::NowMs() { return diagnostics::SteadyMilliseconds(); }

bool SystemRecoveryTimer::Wait(uint64_t milliseconds, const std::atomic<int32_t>& stopRequested,
                               const kernel::Event& wake) {
  const uint64_t end = NowMs() + milliseconds;
  for (;;) {
    if (stopRequested.load() != 0) return false;
    const uint64_t now = NowMs();
    if (now >= end) return true;
    // In pieces shorter than a wait without bound, so a long schedule stays exact.
    const auto piece = static_cast<uint32_t>(std::min<uint64_t>(end - now, 60000));
    // Without its event (it could not be made) the wait goes in short sleeps instead.
    if (wake.Wait(piece) == kernel::WaitResult::Failed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(piece, 100)));
    }
  }
}

uint64_t RetryDelayMs(uint32_t failedTries) {
  constexpr uint64_t kDelaysMs[] = {1000, 2000, 4000, 8000, 16000, 30000};
  const uint32_t step = std::max<uint32_t>(failedTries, 1) - 1;
  return kDelaysMs[std::min<size_t>(step, std::size(kDelaysMs) - 1)];
}

}  // namespace engine
