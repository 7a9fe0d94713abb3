// The effect set-up thread: turns a change of the effect selection into the set-ups that
// the change needs.
#pragma once

#include <atomic>
#include <cstdint>

// 1 while no set-up thread runs; 0 from process start until the first run ends, and
// while a run is under way. The frame worker clears it before it starts a run.
extern std::atomic<int32_t> isKoSDKSetupDone;

// A thread procedure (the parameter is not used; the result is always 0, a DWORD on
// Windows). Reads NewKoSDKEffectEnum once, carries out the plan for going from
// KoSDKEffectEnum to that reading (PlanSelectionChange), records the reading in
// KoSDKEffectEnum and sets isKoSDKSetupDone, also when a set-up failed. Marks the frame
// record ready (dwServerStatus 1) while the record is mapped and no stop has begun.
unsigned long Setup_KOSDK_Effect_ThreadFunction(void* parameter) noexcept;
