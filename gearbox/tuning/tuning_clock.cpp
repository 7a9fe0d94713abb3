// The system's clocks for the tuning controller: the operating-system form of the local
// time conversion is chosen here.
#include "tuning/tuning_clock.h"

#include <chrono>

#ifdef _WIN32
#include "tuning/win32/tuning_clock_local_time.inc"
#else
#include "tuning/native/tuning_clock_local_time.inc"
#endif

namespace gearbox {
namespace {

class SystemClock final : public TuningClock {
 public:
  uint32_t TickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  bool LocalTime(std::tm& local) override { return ToLocalTime(std::time(nullptr), local); }
};

}  // namespace

TuningClock& SystemTuningClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace gearbox
