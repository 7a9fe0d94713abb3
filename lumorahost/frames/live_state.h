/* The Lumora effects service's live state: a small record that the service publishes in
 * a named shared region of its own, for tools that show what it is doing. Self-contained
 * C (C11 or later) and C++; a reader may take this header as it is.
 *
 * The region LUMORA_LIVE_STATE_NAME holds one LumoraLiveState (LUMORA_LIVE_STATE_BYTES).
 * The service creates it at its start and closes it at its stop; any signed-in user may
 * open it to read (FILE_MAP_READ), only the service writes it. The service refuses a
 * region of that name made by another process: it then publishes nothing.
 *
 * The service rewrites the record every 200 ms and at each change of its state. A reader
 * never takes a half-written record: `sequence` is odd while the service writes and goes
 * up by 2 with each whole update. To read:
 *   1. load `sequence` (with acquire order); while it is odd, wait a moment and load again;
 *   2. copy the record, every field as a whole 32-bit word (relaxed atomic loads);
 *   3. issue an acquire fence, then load `sequence` again;
 *   4. if it differs from the value of step 1, start again at step 1.
 * A reader bounds its retries: a service that ended while it wrote leaves `sequence` odd.
 * Every field is a little-endian fixed-width integer at a 4-byte boundary (the 64-bit
 * counters at 8-byte boundaries), so each can be copied as 32-bit words.
 *
 * Readers check `version` first: a record of another version is not read. Counters go up
 * from 0 at each start of the service (a new record) and never go down while it runs.
 * Times (the fields ending in Ms) are milliseconds of the machine's monotonic clock, the
 * same in every process (QueryPerformanceCounter on Windows, as std::chrono::steady_clock
 * gives it): a reader compares them with its own reading of that clock, since the record
 * is not rewritten while nothing changes.
 */
#ifndef LUMORA_LIVE_STATE_H
#define LUMORA_LIVE_STATE_H

#include <stddef.h>
#include <stdint.h>

#define LUMORA_LIVE_STATE_NAME "Global\\LumoraSvc_LiveState"
#define LUMORA_LIVE_STATE_NAME_W L"Global\\LumoraSvc_LiveState"
#define LUMORA_LIVE_STATE_VERSION 2u
#define LUMORA_LIVE_STATE_GPU_NAME_BYTES 128u
#define LUMORA_LIVE_STATE_BYTES 280u

/* serviceState */
enum LumoraServiceState {
  LUMORA_SERVICE_STARTING = 1, /* the start is under way: no frames yet */
  LUMORA_SERVICE_RUNNING = 2,  /* started: frames are answered */
  LUMORA_SERVICE_STOPPING = 3  /* the stop has begun (or gave up on a thread) */
};

/* sdkHealth */
enum LumoraSdkHealth {
  LUMORA_SDK_READY = 1,      /* frames go to the SDK */
  LUMORA_SDK_NOT_READY = 2,  /* a bring-up failed; the next try is at sdkNextTryMs */
  LUMORA_SDK_RECOVERING = 3, /* a try to bring it up is under way */
  LUMORA_SDK_LOST = 4        /* found lost; its recovery is about to start */
};

/* sdkFailure: why the SDK is not ready */
enum LumoraSdkFailure {
  LUMORA_SDK_FAILURE_NONE = 0,
  LUMORA_SDK_FAILURE_CREATE_RENDERER = 1, /* the SDK gave no interface */
  LUMORA_SDK_FAILURE_NO_GPU = 2,          /* EnumerateDevice listed no GPU */
  LUMORA_SDK_FAILURE_CREATE_DEVICE = 3,
  LUMORA_SDK_FAILURE_CREATE_CONTEXT = 4,
  LUMORA_SDK_FAILURE_FRAMES_FAILING = 5, /* 3 frames in a row failed in the SDK */
  LUMORA_SDK_FAILURE_FRAME_KEPT = 6      /* a frame the SDK kept did not finish in time */
};

typedef struct LumoraLiveState {
  uint32_t version;            /* LUMORA_LIVE_STATE_VERSION */
  uint32_t recordBytes;        /* LUMORA_LIVE_STATE_BYTES */
  uint32_t sequence;           /* odd while the record is written; see above */
  uint32_t serviceState;       /* enum LumoraServiceState */
  uint32_t selectionInForce;   /* the selection word the SDK is set up for */
  uint32_t selectionRequested; /* the selection word last read from the registry */
  uint32_t setupRunning;       /* 1 while a set-up of the selection runs */
  uint32_t dmftConnected;      /* 1 when a DMFT sent a request within the last 2 s */
  uint32_t frameWidth;         /* the geometry of the DMFT's last request, all 0 before */
  uint32_t frameHeight;        /*   its first */
  uint32_t frameStride;
  uint32_t frameFormat;   /* 1 NV12, 2 YUY2, as the DMFT's header gives it */
  int32_t lastSdkError;   /* the status of the SDK's last failure, 0 for none yet */
  int32_t gpuType;        /* of the GPU the SDK chose: 0 integrated, else discrete;
                             -1 when none was chosen */
  uint64_t requests;      /* requests the service answered, of any command */
  uint64_t processed;     /* frames the SDK turned into a result */
  uint64_t passedThrough; /* frames answered with their own input */
  uint64_t refused;       /* frames refused (too large, unknown format): answered
                             with the record untouched */
  uint64_t setups;        /* set-ups of a selection started */
  uint64_t sdkFailures;   /* frames the SDK was given and gave no result for */
  char gpuName[LUMORA_LIVE_STATE_GPU_NAME_BYTES]; /* of the GPU the SDK chose, ended by
                                                     a 0 byte; empty for none */
  uint32_t sdkHealth;                             /* enum LumoraSdkHealth */
  uint32_t sdkFailure;                            /* enum LumoraSdkFailure; NONE while ready */
  int32_t sdkFailureStatus;                       /* the SDK's status at the failure */
  uint32_t sdkTries;                              /* tries to bring it up since it was last ready */
  uint64_t sdkRecoveries;                         /* times it became ready again after it was not */
  uint64_t sdkNotReadySinceMs;                    /* when it stopped being ready; 0 while ready */
  uint64_t sdkNextTryMs; /* when the next try is due; 0 while none is scheduled */
  uint64_t writtenMs;    /* when this record was written */
} LumoraLiveState;

#ifdef __cplusplus
#define LUMORA_LIVE_STATE_ASSERT(condition, text) static_assert(condition, text)
#else
#define LUMORA_LIVE_STATE_ASSERT(condition, text) _Static_assert(condition, text)
#endif
LUMORA_LIVE_STATE_ASSERT(sizeof(LumoraLiveState) == LUMORA_LIVE_STATE_BYTES, "record size");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, version) == 0, "version offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, recordBytes) == 4, "recordBytes offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sequence) == 8, "sequence offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, serviceState) == 12, "serviceState offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, selectionInForce) == 16,
                         "selectionInForce offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, selectionRequested) == 20,
                         "selectionRequested offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, setupRunning) == 24, "setupRunning offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, dmftConnected) == 28, "dmftConnected offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, frameWidth) == 32, "frameWidth offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, frameHeight) == 36, "frameHeight offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, frameStride) == 40, "frameStride offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, frameFormat) == 44, "frameFormat offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, lastSdkError) == 48, "lastSdkError offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, gpuType) == 52, "gpuType offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, requests) == 56, "requests offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, processed) == 64, "processed offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, passedThrough) == 72, "passedThrough offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, refused) == 80, "refused offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, setups) == 88, "setups offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkFailures) == 96, "sdkFailures offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, gpuName) == 104, "gpuName offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkHealth) == 232, "sdkHealth offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkFailure) == 236, "sdkFailure offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkFailureStatus) == 240,
                         "sdkFailureStatus offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkTries) == 244, "sdkTries offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkRecoveries) == 248, "sdkRecoveries offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkNotReadySinceMs) == 256,
                         "sdkNotReadySinceMs offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, sdkNextTryMs) == 264, "sdkNextTryMs offset");
LUMORA_LIVE_STATE_ASSERT(offsetof(LumoraLiveState, writtenMs) == 272, "writtenMs offset");
LUMORA_LIVE_STATE_ASSERT(LUMORA_LIVE_STATE_BYTES % 8 == 0, "whole words");
#undef LUMORA_LIVE_STATE_ASSERT

#endif /* LUMORA_LIVE_STATE_H */
