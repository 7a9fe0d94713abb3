// Putting the host's process-wide state back.
#include "frames/testing/host_state.h"

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/config/effect_parameters.h"
#include "engine/setup/setup_thread.h"
#include "engine/transform/frame_transform.h"

namespace frames::testing {

// Puts process-wide globals back one after another, the channel first. The steps are not one
// atomic change, so a thread still running could see some of them reset and others not.
void ResetHostState() {
  channel::CloseChannel(channel::Channel);
  channel::ResetFrameState();
  config::ResetEffectConfiguration();
  isKoSDKSetupDone.store(0);
  engine::ResetTransformState();
  // Ending the string at its first byte empties the path.
  engine::Sdk.CacheFolderPath[0] = '\0';
  DiagnosticMode.store(0);
}

}  // namespace frames::testing
