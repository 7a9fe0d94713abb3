// The effects key that -install leaves: HKEY_LOCAL_MACHINE\SOFTWARE\Norvane\Display\DMFT
// with the selection 0 and kelpie_Dbg 0 when they are missing, so that a service started
// before anyone chose effects has a key to watch.
#pragma once

#include <cstdint>

namespace entry::win32 {

// Creates the key and whichever of the two values is missing; values that are there are
// kept. 0, or the system's code of the step that failed.
uint32_t CreateEffectsSettings();

}  // namespace entry::win32
