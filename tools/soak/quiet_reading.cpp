// The quiet reading's steps.
#include "quiet_reading.h"

#include <algorithm>

namespace soak {
namespace {

bool AtRest(const ServiceView& view) {
  return view.running && view.selectionRequested == 0 && view.selectionInForce == 0 &&
         !view.setupRunning;
}

}  // namespace

void QuietReading::Look(uint64_t nowMs, const std::optional<ServiceView>& view,
                        const std::function<int()>& countHandles) {
  if (Done()) return;
  // A set-up that started and ended between two looks shows in the count of set-ups.
  if (!view || !AtRest(*view) || (restSinceMs_ && view->setups != setupsAtRest_)) {
    Restart();
  } else if (!restSinceMs_) {
    restSinceMs_ = nowMs;
    setupsAtRest_ = view->setups;
  }
  if (restSinceMs_ && nowMs - *restSinceMs_ >= kQuietMs &&
      (counts_.empty() || nowMs - lastCountMs_ >= kCountEveryMs)) {
    const int handles = countHandles();
    if (handles < 0) {
      failure_ = "the handle count could not be read";
      return;
    }
    counts_.push_back(handles);
    lastCountMs_ = nowMs;
    if (counts_.size() == kCounts) {
      count_ = *std::min_element(counts_.begin(), counts_.end());
      return;
    }
  }
  if (nowMs - beganMs_ >= kBoundMs) {
    failure_ = "the service did not come to rest with no effect within " +
               std::to_string(kBoundMs / 1000) + " s";
  }
}

}  // namespace soak
