// The time a DMFT's side of the exchange keeps: when to give up waiting, how long a round
// trip took, the pauses between frames and between tries to reach the service.
#pragma once

#include <cstdint>

namespace dmft_sim {

class PeerClock {
 public:
  virtual void SleepMs(uint32_t milliseconds) = 0;
  virtual uint64_t NowMicroseconds() = 0;

 protected:
  ~PeerClock() = default;
};

}  // namespace dmft_sim
