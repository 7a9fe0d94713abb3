// The clock of the service's timing messages: the Media Foundation system time in 100-ns
// units on Windows (a wall clock under Wine: only differences mean anything), a steady
// clock in the same units in the native build, which has no Media Foundation.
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

// The system's clock; the entry point hands it to the host, tests hand their own.
MediaClock& SystemMediaClock();

// Milliseconds between two readings, as the timing messages show them.
inline int64_t ElapsedMilliseconds(int64_t start, int64_t end) { return (end - start) / 10000; }

}  // namespace engine
