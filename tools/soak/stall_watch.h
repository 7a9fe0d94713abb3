// The soak's rule that processing goes on: while it should advance (effects on, no fault
// on, the DMFT connected), the newest processed answer must advance within the bound,
// counted from its last advance or from the latest moment processing was expected from
// (a fault's end, a reconnection, a change from no effect), whichever is later. OS-free.
#pragma once

#include <cstdint>

namespace soak {

class StallWatch {
 public:
  StallWatch(uint64_t boundMs, uint64_t nowMs) : boundMs_(boundMs), expectedFromMs_(nowMs) {}

  // Processing is expected to advance from `nowMs` on.
  void ExpectFrom(uint64_t nowMs) { expectedFromMs_ = nowMs; }
  // Whether processing has stalled at `nowMs`, the newest processed answer having last
  // advanced at `advancedAtMs`: true when it should advance and the bound has run out;
  // the bound is then counted again from `nowMs`.
  bool Stalled(uint64_t nowMs, uint64_t advancedAtMs, bool shouldAdvance);

 private:
  uint64_t boundMs_;
  uint64_t expectedFromMs_;
};

}  // namespace soak
