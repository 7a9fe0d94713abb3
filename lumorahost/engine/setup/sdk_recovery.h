// Bringing the SDK up again while the service runs: after a bring-up that failed (the
// service started before the GPU was there) and after the SDK was lost (a driver reset, a
// GPU gone for a while). Runs where the effect set-ups run, on the set-up thread, one run at
// a time: the frame worker answers every request with its own input meanwhile.
#pragma once

namespace engine {

struct SetupRun;

// Until the SDK is ready or the service stops: waits for the next try (at once for a lost
// SDK, else when the schedule says, RetryDelayMs), takes the processing thread's idle token
// (no frame is in the SDK from then on, and a frame it kept is cut short by destroying its
// context), forgets what is left of the old SDK, brings the whole SDK up and, when that
// succeeds, sets up the selection in force from scratch as the service's start does
// (segmentation, framing and face beauty off, lighting, then every effect of
// NewKoSDKEffectEnum) and marks the SDK ready. What a failed try created is torn down
// before the next. Each change of the SDK's health is said once.
void RecoverSdk(const SetupRun& run);

// The same set-up from scratch, for a newly brought-up SDK; records the selection in
// KoSDKEffectEnum.
void SetUpSelectionFromScratch(const SetupRun& run);

}  // namespace engine
