// The effect set-up thread: turns a change of the effect selection into the set-ups that
// the change needs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

struct EngineState;

// What one run of the set-up thread is handed: the host's state, and the stop signal of
// the launcher that runs it (raised by the service's stop before it marks the record not
// ready).
struct SetupRun {
  EngineState& state;
  const std::atomic<int32_t>& stopRequested;
  // Called, when given, after the run has found no stop and before it marks the record
  // ready: the moment a stop can come in between, which tests put a stop into.
  std::function<void()> betweenStopCheckAndMark = nullptr;
  // How long the run waits for the transform in progress: longer than a transform can
  // take (its sync gives up after 2 s), so only an SDK call that hangs keeps the token
  // longer. A token that does not come within it is a frame the SDK keeps: the SDK is taken
  // as lost and brought up again (RecoverSdk), never configured beside the frame.
  std::chrono::milliseconds transformWaitBound{3000};
  // The service's start runs the first set-up on its own thread: that run never recovers
  // the SDK (the start schedules a recovery of its own when its bring-up failed).
  bool onServiceStart = false;
};

}  // namespace engine

// A thread procedure; the parameter is the run's engine::SetupRun (the result is always 0,
// a DWORD on Windows). Marks the frame record ready (dwServerStatus 1) while the record is
// mapped and no stop has begun. When the SDK is not ready (lost, or a bring-up failed) the
// run is a recovery (RecoverSdk), which sets up the selection in force once the SDK is back.
// Otherwise, holding the processing thread's idle token once the transform in progress
// has given it back (IdleTokenHold), reads NewKoSDKEffectEnum once, carries out the plan for
// going from KoSDKEffectEnum to that reading (PlanSelectionChange) and records the reading
// in KoSDKEffectEnum, also when a set-up failed; a stop that comes while it waits ends the
// run with nothing configured. Sets isKoSDKSetupDone at the end.
unsigned long Setup_KOSDK_Effect_ThreadFunction(void* parameter) noexcept;
