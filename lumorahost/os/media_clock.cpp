// The system's clock of the timing messages, in the form of each build, chosen here once.
#include "os/media_clock.h"

#ifdef _WIN32
#include "os/win32/media_clock.inc"
#else
#include "os/native/media_clock.inc"
#endif

namespace engine {

MediaClock& SystemMediaClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace engine
