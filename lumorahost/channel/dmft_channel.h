/* The frame exchange channel between a camera pipeline's Device MFT (the DMFT) and the
 * Lumora effects service: the record in the shared region, the names of the shared
 * objects, and the command and format codes. Self-contained C (C11 or later) and C++; a
 * DMFT may take this header as it is.
 *
 * The service creates the region and the two events; the DMFT opens them by name.
 *
 * Hand-shake, one request in flight at a time:
 *   1. Write all five header fields dwWidth, dwHeight, dwStride, dwMediaFormat and dwCmd;
 *      for DMFT_CMD_PROCESS also write the frame into frameData (its size below).
 *   2. Set DMFT_EVENT_START_PROCESS.
 *   3. Wait for DMFT_EVENT_COMPLETE_PROCESS; leave the record alone until it is set.
 *   4. For DMFT_CMD_PROCESS read the answer from frameData: a processed frame of the same
 *      geometry (as a rule the one processed from the previous request: the service
 *      answers one frame behind so that it never slows the camera down), or the request's
 *      own input unchanged.
 * The service sets the completion event exactly once for every start signal, whatever
 * the command, including unknown ones. Send nothing while dwServerStatus is 0: the
 * service sets it to 1 once its effects are set up and back to 0 when it stops.
 *
 * Stops and restarts of the service:
 *   - A request in flight when the service stops is answered (with the record as the
 *     service last left it); the stop may set the completion event once more without a
 *     request. A request sent at the very moment of the stop may go unanswered: wait for
 *     the completion with a time-out, and when it runs out read dwServerStatus again.
 *   - On reading 0 after having seen 1, close the region and both events: a service that
 *     starts again creates them anew and gives up its start while another process still
 *     holds the region. Then try to open all three by name again, every 200 ms or so;
 *     once they open and dwServerStatus reads 1, start again with CMD_INIT.
 *   - A service that ended without its stop (a crash, or its process ended from outside)
 *     leaves dwServerStatus at 1 and answers nothing more: each request runs into its
 *     time-out. The service's next start (its recovery restarts it after 5, 30 and 60 s)
 *     finds the region still open, writes 0 into dwServerStatus, and waits 3000 ms for the
 *     region to be let go before it creates it anew; if it is still held then, that start
 *     fails with ERROR_ALREADY_EXISTS (183). So a DMFT whose answer time-out is below
 *     3000 ms lets go during that wait and gets the effects back from that start; one with
 *     a longer time-out lets go during it too, and gets them back from the next start.
 *
 * Frame size, from the header (computed without 32-bit overflow):
 *   DMFT_FORMAT_NV12 (1): a luma plane of dwHeight rows of dwStride bytes, then the
 *     interleaved chroma plane of half that size: dwHeight * dwStride * 3 / 2 bytes.
 *   DMFT_FORMAT_YUY2 (2): packed 4:2:2, bytes Y0 U0 Y1 V0 for each pair of pixels:
 *     dwWidth * dwHeight * 2 bytes (dwStride gives the row pitch of the picture).
 *   Any other code is taken as NV12 and reported.
 * A request whose frame would exceed DMFT_MAX_FRAME_BYTES (for YUY2 also when
 * dwStride * dwHeight does) is refused: it is answered at once with the record untouched,
 * so the frame comes back as it was sent, and the service reports it once per change of
 * geometry.
 */
#ifndef LUMORA_DMFT_CHANNEL_H
#define LUMORA_DMFT_CHANNEL_H

#include <stddef.h>
#include <stdint.h>

#define DMFT_SHARED_MEMORY_NAME "Global\\KVR_DMFT_MySharedMemory"
#define DMFT_EVENT_START_PROCESS "Global\\KVR_DMFT_EventStartProcess"
#define DMFT_EVENT_COMPLETE_PROCESS "Global\\KVR_DMFT_EventCompleteProcess"
#define DMFT_SHARED_MEMORY_NAME_W L"Global\\KVR_DMFT_MySharedMemory"
#define DMFT_EVENT_START_PROCESS_W L"Global\\KVR_DMFT_EventStartProcess"
#define DMFT_EVENT_COMPLETE_PROCESS_W L"Global\\KVR_DMFT_EventCompleteProcess"

/* The largest frame: 1920 x 1080 at two bytes per pixel. */
#define DMFT_MAX_FRAME_BYTES 4147200u
#define DMFT_HEADER_BYTES 24u
#define DMFT_SHARED_MEMORY_BYTES (DMFT_HEADER_BYTES + DMFT_MAX_FRAME_BYTES)

enum DMFTCommand { CMD_PROCESS = 0, CMD_SETUP = 1, CMD_INIT = 2 };
enum DMFTMediaFormat { DMFT_FORMAT_NV12 = 1, DMFT_FORMAT_YUY2 = 2 };

/* Every header field is a 32-bit unsigned integer in little-endian order. */
typedef struct DMFTSharedData {
  uint32_t dwWidth;        /* pixels; written with every command */
  uint32_t dwHeight;       /* pixels; written with every command */
  uint32_t dwStride;       /* bytes per row (of the luma plane for NV12) */
  uint32_t dwMediaFormat;  /* enum DMFTMediaFormat */
  uint32_t dwCmd;          /* enum DMFTCommand; CMD_INIT in a new region */
  uint32_t dwServerStatus; /* 1 while the service is ready for frames */
  uint8_t frameData[DMFT_MAX_FRAME_BYTES];
} DMFTSharedData;

#ifdef __cplusplus
#define DMFT_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define DMFT_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif
DMFT_STATIC_ASSERT(sizeof(DMFTSharedData) == DMFT_SHARED_MEMORY_BYTES, "record size");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, dwWidth) == 0, "dwWidth offset");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, dwHeight) == 4, "dwHeight offset");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, dwStride) == 8, "dwStride offset");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, dwMediaFormat) == 12, "dwMediaFormat offset");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, dwCmd) == 16, "dwCmd offset");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, dwServerStatus) == 20, "dwServerStatus offset");
DMFT_STATIC_ASSERT(offsetof(DMFTSharedData, frameData) == DMFT_HEADER_BYTES, "frameData offset");
DMFT_STATIC_ASSERT(DMFT_SHARED_MEMORY_BYTES == 4147224u, "region size");
#undef DMFT_STATIC_ASSERT

#endif /* LUMORA_DMFT_CHANNEL_H */
