// Bring-up and teardown of the GPU effects SDK: one interface, one device on the chosen
// GPU and one context, created at the service's start and released at its stop.
#pragma once

#include <cstdint>

#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/renderer_factory.h"
#include "os/media_clock.h"

// Creates the interface, chooses the GPU, creates the device and the context, into `Sdk`,
// timed by `clock`. 0 on success, 1 on any failure, with the failed step and the SDK's
// status in Sdk.bringupFailure and Sdk.bringupStatus; what was created before a failure
// stays. An earlier bring-up that left anything is torn down first. Runs on the caller's
// thread; with `report` false (a repeated try) it writes no message.
int32_t InitKoSDKSupportThreadFunction(
    engine::SdkObjects& Sdk, engine::MediaClock& clock,
    engine::RendererFactory& factory = engine::SdkRendererFactory(), bool report = true);

// Releases the context, the device and the interface, in that order, each only when it
// exists. 0 on success (also when nothing existed), -1 when the SDK refused to release
// the context or the device (what it refused stays, with everything after it).
int32_t TeardownKoSDKSupport(engine::SdkObjects& Sdk);

// For an SDK whose device is lost: asks for the context and the device to be released as
// the teardown does, but lets each handle go also when the SDK refuses (a lost device's
// handles are dead, and a refusal must not keep the service from a new device), then
// destroys the interface. A refusal is reported. Nothing is left afterwards.
void ForgetKoSDK(engine::SdkObjects& Sdk);
