// The clocks the tuning controller reads: a millisecond tick count for its time stamps
// and the local calendar time for its log's name. Tests put fixed clocks in its place.
#pragma once

#include <cstdint>
#include <ctime>

namespace gearbox {

class TuningClock {
 public:
  virtual ~TuningClock() = default;
  // Milliseconds from an arbitrary start; wraps at 2^32.
  virtual uint32_t TickCount() = 0;
  // The local date and time now, to the second; false when it cannot be had.
  virtual bool LocalTime(std::tm& local) = 0;
};

// The system's clocks.
TuningClock& SystemTuningClock();

}  // namespace gearbox
