// The system's clocks for the tuning controller.
#include "tuning/tuning_clock.h"

#include <chrono>

namespace gearbox {
namespace {

class SystemClock final : public TuningClock {
 public:
  uint32_t TickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  bool LocalTime(std::tm& local) override {
    const std::time_t now = std::time(nullptr);
#ifdef _WIN32
    return localtime_s(&local, &now) == 0;
#else
    return localtime_r(&now, &local) != nullptr;
#endif
  }
};

}  // namespace

TuningClock& SystemTuningClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace gearbox
