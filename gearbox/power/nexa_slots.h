// The guarded calls through the framework library's interface slots: a slot the library
// left null yields -1 (CreateSession), 1400 (ConnectSession, ExecuteCommand) or is skipped.
#pragma once

#include "power/nexa_records.h"
#include "power/nexa_status.h"

namespace gearbox {

NexaSessionHandle CallCreateSession(const NexaInterface& nexa, const void* clientInfo);
NexaStatus CallConnectSession(const NexaInterface& nexa, NexaSessionHandle session);
void CallDisconnectSession(const NexaInterface& nexa, NexaSessionHandle session);
void CallDestroySession(const NexaInterface& nexa, NexaSessionHandle session);
NexaStatus CallExecuteCommand(const NexaInterface& nexa, NexaSessionHandle session,
                              NexaArg* command, NexaArg* input, NexaArg* output);

}  // namespace gearbox
