// The clock of the timing messages, in the form of each build.
#include "os/media_clock.h"

#include <atomic>

#ifdef _WIN32
#include <mfapi.h>
#include <mfidl.h>
#else
#include <chrono>
#endif

namespace engine {

namespace {

class SystemMediaClock final : public MediaClock {
 public:
#ifdef _WIN32
  int64_t Now() override { return ::MFGetSystemTime(); }
#else
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000> > >(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
#endif
};

SystemMediaClock systemClock;
std::atomic<MediaClock*> replacement{nullptr};

}  // namespace

MediaClock& CurrentMediaClock() {
  MediaClock* clock = replacement.load();
  return clock != nullptr ? *clock : systemClock;
}

void UseMediaClock(MediaClock* clock) { replacement.store(clock); }

}  // namespace engine
