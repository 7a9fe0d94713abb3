// The SDK's health.
#include "engine/bringup/sdk_health.h"

namespace engine {

const char* SdkFailureWords(SdkFailure failure) {
  switch (failure) {
    case SdkFailure::None:
      return "nothing";
    case SdkFailure::CreateRenderer:
      return "CreateRenderer";
    case SdkFailure::NoDevice:
      return "EnumerateDevice";
    case SdkFailure::CreateDevice:
      return "CreateDevice";
    case SdkFailure::CreateContext:
      return "CreateContext";
    case SdkFailure::FramesFailing:
      return "3 frames in a row";
    case SdkFailure::FrameKept:
      return "a frame kept past the sync's bound";
  }
  return "an unknown step";
}

bool SdkHealth::MarkLost(SdkFailure why, int32_t status, uint64_t nowMs) {
  const std::lock_guard lock(mutex_);
  if (report_.state != SdkHealthState::Ready) return false;
  report_.state = SdkHealthState::Lost;
  report_.failure = why;
  report_.failureStatus = status;
  report_.notReadySinceMs = nowMs;
  report_.nextTryMs = 0;
  report_.tries = 0;
  report_.device.reset();
  state_.store(SdkHealthState::Lost, std::memory_order_release);
  Changed();
  return true;
}

void SdkHealth::MarkRecovering() {
  const std::lock_guard lock(mutex_);
  report_.state = SdkHealthState::Recovering;
  report_.nextTryMs = 0;
  ++report_.tries;
  state_.store(SdkHealthState::Recovering, std::memory_order_release);
  Changed();
}

void SdkHealth::MarkNotReady(SdkFailure why, int32_t status, uint64_t nowMs, uint64_t nextTryMs) {
  const std::lock_guard lock(mutex_);
  if (report_.state == SdkHealthState::Ready || report_.notReadySinceMs == 0) {
    report_.notReadySinceMs = nowMs;
  }
  report_.state = SdkHealthState::NotReady;
  report_.failure = why;
  report_.failureStatus = status;
  report_.nextTryMs = nextTryMs;
  report_.device.reset();
  state_.store(SdkHealthState::NotReady, std::memory_order_release);
  Changed();
}

void SdkHealth::MarkReady(const KoExpDeviceInfo& device) {
  const std::lock_guard lock(mutex_);
  if (everReady_ && report_.state != SdkHealthState::Ready) ++report_.recoveries;
  everReady_ = true;
  report_.state = SdkHealthState::Ready;
  report_.failure = SdkFailure::None;
  report_.failureStatus = 0;
  report_.nextTryMs = 0;
  report_.tries = 0;
  report_.device = device;
  generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  state_.store(SdkHealthState::Ready, std::memory_order_release);
  Changed();
}

SdkHealthReport SdkHealth::Report() const {
  const std::lock_guard lock(mutex_);
  return report_;
}

}  // namespace engine
