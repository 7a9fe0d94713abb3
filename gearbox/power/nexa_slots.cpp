// The guarded slot calls of the framework library's interface record.
#include "power/nexa_slots.h"

namespace gearbox {

// Each call tests its slot for null before going through it, so callers can use a record that was
// never bound or was reset by an unload. Where a result is returned, a null slot gives a failure
// value the caller already handles; the two closing calls return nothing and drop the library's
// status.
NexaSessionHandle CallCreateSession(const NexaInterface& nexa, const void* clientInfo) {
  return nexa.CreateSession != nullptr ? nexa.CreateSession(clientInfo) : kNoSession;
}

NexaStatus CallConnectSession(const NexaInterface& nexa, NexaSessionHandle session) {
  return nexa.ConnectSession != nullptr ? nexa.ConnectSession(session) : kNexaNotAvailable;
}

void CallDisconnectSession(const NexaInterface& nexa, NexaSessionHandle session) {
  if (nexa.DisconnectSession != nullptr) nexa.DisconnectSession(session);
}

void CallDestroySession(const NexaInterface& nexa, NexaSessionHandle session) {
  if (nexa.DestroySession != nullptr) nexa.DestroySession(session);
}

NexaStatus CallExecuteCommand(const NexaInterface& nexa, NexaSessionHandle session,
                              NexaArg* command, NexaArg* input, NexaArg* output) {
  return nexa.ExecuteCommand != nullptr ? nexa.ExecuteCommand(session, command, input, output)
                                        : kNexaNotAvailable;
}

}  // namespace gearbox
