/* The live state header compiled as C: its layout checks hold for a C compiler too. */
#include "frames/live_state.h"

size_t LiveStateBytesSeenFromC(void) { return sizeof(LumoraLiveState); }
size_t LiveStateGpuNameOffsetSeenFromC(void) { return offsetof(LumoraLiveState, gpuName); }
size_t LiveStateWrittenMsOffsetSeenFromC(void) { return offsetof(LumoraLiveState, writtenMs); }
