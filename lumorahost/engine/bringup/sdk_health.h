// The SDK's health as the service sees it: ready; lost (frames keep failing in it, or a
// frame it keeps never finishes) until a recovery takes it; recovering (a try to bring it
// up again is under way); not ready (a try failed: the next one is scheduled). The frame
// path reads one word of it per request; everything else is read now and then by the
// live state and written by the thread that brings the SDK up, under a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/sdk/koexpvima.h"
#include "engine/state_changes.h"

namespace engine {

// The values are the live state's (frames/live_state.h), which publishes them as they are.
enum class SdkHealthState : uint32_t { Ready = 1, NotReady = 2, Recovering = 3, Lost = 4 };

// Why the SDK is not ready: the step of the bring-up that failed, or what showed it lost.
// The values are the live state's too.
enum class SdkFailure : uint32_t {
  None = 0,
  CreateRenderer = 1,  // the factory gave no interface
  NoDevice = 2,        // the SDK listed no GPU
  CreateDevice = 3,
  CreateContext = 4,
  FramesFailing = 5,  // kSdkFailuresInARow frames in a row failed in the SDK
  FrameKept = 6,      // a frame the SDK kept did not finish within the sync's bound
};

// How many frames in a row must fail in the SDK for it to count as lost.
inline constexpr uint32_t kSdkFailuresInARow = 3;

// The words of the step, for messages: the SDK operation that failed ("CreateDevice";
// "EnumerateDevice" for no GPU), or what showed it lost ("3 frames in a row").
const char* SdkFailureWords(SdkFailure failure);

struct SdkHealthReport {
  SdkHealthState state = SdkHealthState::Ready;
  SdkFailure failure = SdkFailure::None;
  int32_t failureStatus = 0;              // the SDK's status at the failure
  uint64_t notReadySinceMs = 0;           // when it stopped being ready (or first failed to be)
  uint64_t nextTryMs = 0;                 // when the next try is due; 0 while none is scheduled
  uint32_t tries = 0;                     // tries to bring it up since it was last ready
  uint64_t recoveries = 0;                // times it became ready again after it was not
  std::optional<KoExpDeviceInfo> device;  // the GPU it runs on while ready
};

class SdkHealth {
 public:
  // Any thread, without a lock: whether frames may go to the SDK.
  bool Ready() const { return state_.load(std::memory_order_acquire) == SdkHealthState::Ready; }
  // Whether the SDK was found lost and no recovery has taken it yet.
  bool RecoveryWanted() const {
    return state_.load(std::memory_order_acquire) == SdkHealthState::Lost;
  }
  SdkHealthState State() const { return state_.load(std::memory_order_acquire); }
  // Goes up with each bring-up after which the SDK became ready again: a result of an
  // earlier generation was made by an SDK that has been replaced.
  uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }

  // The processing thread (or a set-up that waits in vain for it): the SDK is lost. Only a
  // ready SDK can be lost; false when it was not ready (nothing changes then).
  bool MarkLost(SdkFailure why, int32_t status, uint64_t nowMs);
  // The thread that brings the SDK up.
  void MarkRecovering();
  void MarkNotReady(SdkFailure why, int32_t status, uint64_t nowMs, uint64_t nextTryMs);
  // Ready on `device`; counts a recovery when it was ready once before and then not (a
  // first bring-up that succeeds only on a later try is none).
  void MarkReady(const KoExpDeviceInfo& device);

  SdkHealthReport Report() const;
  // Each change of health is told to `changes` (the live state's publisher).
  void NotifyChangesTo(const StateChanges* changes) { changes_ = changes; }

 private:
  void Changed() const {
    if (changes_ != nullptr) changes_->Notify();
  }

  const StateChanges* changes_ = nullptr;
  // The frame path reads it on every request: a line of its own.
  // Taken as ready until a bring-up says otherwise: a host whose SDK objects a test puts in
  // place itself has a ready SDK.
  alignas(64) std::atomic<SdkHealthState> state_{SdkHealthState::Ready};
  std::atomic<uint32_t> generation_{0};
  mutable std::mutex mutex_;
  SdkHealthReport report_;
  bool everReady_ = false;
};

}  // namespace engine
