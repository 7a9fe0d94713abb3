// The clock of the service's timing messages: the Media Foundation system time in 100-ns
// units on Windows (a wall clock under Wine: only differences mean anything), a steady
// clock in the same units in the native build, which has no Media Foundation. Tests put a
// clock of their own in its place.
#pragma once

#include <cstdint>

namespace engine {

class MediaClock {
 public:
  // 100-ns units from an arbitrary start.
  virtual int64_t Now() = 0;

 protected:
  ~MediaClock() = default;
};

// The clock in use: the system's, unless a test has put its own in place.
MediaClock& CurrentMediaClock();
// Puts `clock` in place of the system's for the whole process; null puts it back.
void UseMediaClock(MediaClock* clock);

// Milliseconds between two readings, as the timing messages show them.
inline int64_t ElapsedMilliseconds(int64_t start, int64_t end) { return (end - start) / 10000; }

}  // namespace engine
