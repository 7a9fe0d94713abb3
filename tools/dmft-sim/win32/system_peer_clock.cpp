// The system's clock for a DMFT's side of the exchange.
#include "win32/system_peer_clock.h"

namespace dmft_sim::win32 {

SystemPeerClock::SystemPeerClock() { ::QueryPerformanceFrequency(&frequency_); }

void SystemPeerClock::SleepMs(uint32_t milliseconds) { ::Sleep(milliseconds); }

uint64_t SystemPeerClock::NowMicroseconds() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  // In whole seconds and the rest, so that a counter of a long uptime cannot overflow.
  const auto ticks = static_cast<uint64_t>(now.QuadPart);
  const auto perSecond = static_cast<uint64_t>(frequency_.QuadPart);
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

}  // namespace dmft_sim::win32
