// The one process-wide framework session: the library's bring-up and teardown, and the
// guarded calls through its interface slots.
#pragma once

#include <atomic>
#include <cstdint>

#include "power/nexa_loader.h"
#include "power/nexa_records.h"
#include "power/nexa_status.h"

namespace gearbox {

struct NexaProcessState {
  std::atomic<NexaSessionHandle> NexaSession{kNoSession};
  NexaLoaderState NexaLoader;
  uint32_t SavedPl2Limit = 0;  // PL2 in milliwatts as read when the session was opened
  uint32_t ConnectRetryCount = 0;
};

// The process's framework state.
NexaProcessState& Nexa();

NexaStatus NexaCore_Init();
void NexaCore_Uninit();
// 0 when a session exists or was opened; otherwise the failing step's status.
NexaStatus NEXA_Get_Session();
// Closes the session (when open) and unloads the library.
void NEXA_Release_Session();

// The exports' first step: opens the session when there is none, reporting a failure on
// standard error and going on regardless.
void EnsureNexaSession();

// Guarded slot calls: a missing slot yields -1 (CreateSession), 1400 (ConnectSession,
// ExecuteCommand) or is skipped.
NexaSessionHandle CallCreateSession(const void* clientInfo);
NexaStatus CallConnectSession(NexaSessionHandle session);
void CallDisconnectSession(NexaSessionHandle session);
void CallDestroySession(NexaSessionHandle session);
NexaStatus CallExecuteCommand(NexaSessionHandle session, NexaArg* command, NexaArg* input,
                              NexaArg* output);

}  // namespace gearbox
