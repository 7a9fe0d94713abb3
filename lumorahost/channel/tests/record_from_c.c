/* The channel header compiled as C: its layout checks hold for a C compiler too. */
#include "channel/dmft_channel.h"

size_t DmftRecordBytesSeenFromC(void) { return sizeof(DMFTSharedData); }
size_t DmftFrameOffsetSeenFromC(void) { return offsetof(DMFTSharedData, frameData); }
