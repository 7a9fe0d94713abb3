// The effect set-up thread: turns a change of the effect selection into the set-ups that
// the change needs.
#pragma once

#include <atomic>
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
};

}  // namespace engine

// A thread procedure; the parameter is the run's engine::SetupRun (the result is always 0,
// a DWORD on Windows). Reads NewKoSDKEffectEnum once, carries out the plan for going from
// KoSDKEffectEnum to that reading (PlanSelectionChange), records the reading in
// KoSDKEffectEnum and sets isKoSDKSetupDone, also when a set-up failed. Marks the frame
// record ready (dwServerStatus 1) while the record is mapped and no stop has begun.
unsigned long Setup_KOSDK_Effect_ThreadFunction(void* parameter) noexcept;
