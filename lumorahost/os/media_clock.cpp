// The clock of the timing messages: the system's in the form of each build, chosen here
// once, and the replacement that tests put in its place.
#include "os/media_clock.h"

#include <atomic>

#ifdef _WIN32
#include "os/win32/media_clock.inc"
#else
#include "os/native/media_clock.inc"
#endif

namespace engine {

namespace {

SystemMediaClock systemClock;
std::atomic<MediaClock*> replacement{nullptr};

}  // namespace

MediaClock& CurrentMediaClock() {
  MediaClock* clock = replacement.load();
  return clock != nullptr ? *clock : systemClock;
}

void UseMediaClock(MediaClock* clock) { replacement.store(clock); }

}  // namespace engine
