// The quiet reading's steps.
#include "quiet_reading.h"

#include <algorithm>
#include <cstdio>

namespace soak {
namespace {

bool AtRest(const ServiceView& view) {
  return view.running && view.selectionRequested == 0 && view.selectionInForce == 0 &&
         !view.setupRunning;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

}  // namespace

void QuietReading::WarmUp(uint64_t nowMs, const std::optional<ServiceView>& view) {
  const uint32_t selection = warmUp_[next_];
  if (view && view->running && view->selectionRequested == selection &&
      view->selectionInForce == selection && !view->setupRunning) {
    ++next_;
    phaseBeganMs_ = nowMs;
  } else if (nowMs - phaseBeganMs_ >= kSetUpBoundMs) {
    failure_ = "the service was not set up for " + Hex(selection) + " within " +
               std::to_string(kSetUpBoundMs / 1000) + " s";
  }
}

uint32_t QuietReading::Selection() const {
  if (next_ < warmUp_.size()) return warmUp_[next_];
  return Recovering() ? *recoverWith_ : 0;
}

bool QuietReading::TakeGpuReset() {
  if (!resetDue_ || resetTaken_) return false;
  resetTaken_ = true;
  return true;
}

// The recovery's selection set up, then the reset asked for; it is over once the SDK is
// ready again with one recovery more than before the reset.
void QuietReading::Recover(uint64_t nowMs, const std::optional<ServiceView>& view) {
  if (!resetDue_) {
    if (view && view->running && view->selectionRequested == *recoverWith_ &&
        view->selectionInForce == *recoverWith_ && !view->setupRunning && view->sdkReady) {
      resetDue_ = true;
      recoveriesBefore_ = view->sdkRecoveries;
      phaseBeganMs_ = nowMs;
    } else if (nowMs - phaseBeganMs_ >= kSetUpBoundMs) {
      failure_ = "the service was not set up for " + Hex(*recoverWith_) +
                 " with the SDK ready within " + std::to_string(kSetUpBoundMs / 1000) + " s";
    }
    return;
  }
  if (resetTaken_ && view && view->running && view->sdkReady &&
      view->sdkRecoveries > recoveriesBefore_) {
    recovered_ = true;
    phaseBeganMs_ = nowMs;
  } else if (nowMs - phaseBeganMs_ >= kRecoveryBoundMs) {
    failure_ = "the SDK was not brought up again within " +
               std::to_string(kRecoveryBoundMs / 1000) + " s of the warm-up's GPU reset";
  }
}

void QuietReading::Look(uint64_t nowMs, const std::optional<ServiceView>& view,
                        const std::function<int()>& countHandles) {
  if (Done()) return;
  if (next_ < warmUp_.size()) {
    WarmUp(nowMs, view);
    return;
  }
  if (Recovering()) {
    Recover(nowMs, view);
    return;
  }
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
  if (nowMs - phaseBeganMs_ >= kBoundMs) {
    failure_ = "the service did not come to rest with no effect within " +
               std::to_string(kBoundMs / 1000) + " s";
  }
}

}  // namespace soak
