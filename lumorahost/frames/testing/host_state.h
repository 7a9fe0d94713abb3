// For tests and benchmarks: the process-wide state of the service host put back as a new
// process has it, once no thread of the host runs any more.
#pragma once

namespace frames::testing {

// Closes the channel and resets the frame state, the effect configuration and set-up flag,
// the transform's state, the SDK's cache folder and the diagnostic mode.
void ResetHostState();

}  // namespace frames::testing
