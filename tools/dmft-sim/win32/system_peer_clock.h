// The system's clock for a DMFT's side of the exchange: the performance counter and Sleep.
#pragma once

#include <windows.h>

#include "peer_clock.h"

namespace dmft_sim::win32 {

class SystemPeerClock final : public PeerClock {
 public:
  SystemPeerClock();
  void SleepMs(uint32_t milliseconds) override;
  uint64_t NowMicroseconds() override;

 private:
  LARGE_INTEGER frequency_{};
};

}  // namespace dmft_sim::win32
