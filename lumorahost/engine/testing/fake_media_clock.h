// For tests: a media clock that gives the readings a test sets, then keeps giving the last
// one (0 when none was set). One thread reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "os/media_clock.h"

namespace engine::testing {

class FakeMediaClock final : public MediaClock {
 public:
  std::vector<int64_t> readings;
  int64_t Now() override {
    const int64_t now = readings.empty() ? 0 : readings.front();
    if (readings.size() > 1) readings.erase(readings.begin());
    return now;
  }
};

}  // namespace engine::testing
