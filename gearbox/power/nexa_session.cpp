// Bring-up and teardown of the process-wide framework session.
#include "power/nexa_session.h"

#include <iostream>
#include <mutex>

#include "power/nexa_client_info.h"
#include "power/platform_commands.h"

namespace gearbox {
namespace {

// Serialises bring-up and teardown, so two threads that find no session at the same time
// do not load and initialise the library twice.
std::mutex& BringUpMutex() {
  static std::mutex mutex;
  return mutex;
}

bool LibraryLoaded(const NexaLoaderState& loader) {
  return loader.moduleRecord.has_value() && loader.moduleRecord->module != nullptr;
}

}  // namespace

NexaProcessState& Nexa() {
  static NexaProcessState state;
  return state;
}

NexaSessionHandle CallCreateSession(const void* clientInfo) {
  const auto slot = Nexa().NexaLoader.iface.CreateSession;
  return slot != nullptr ? slot(clientInfo) : kNoSession;
}

NexaStatus CallConnectSession(NexaSessionHandle session) {
  const auto slot = Nexa().NexaLoader.iface.ConnectSession;
  return slot != nullptr ? slot(session) : kNexaNotAvailable;
}

void CallDisconnectSession(NexaSessionHandle session) {
  if (const auto slot = Nexa().NexaLoader.iface.DisconnectSession) slot(session);
}

void CallDestroySession(NexaSessionHandle session) {
  if (const auto slot = Nexa().NexaLoader.iface.DestroySession) slot(session);
}

NexaStatus CallExecuteCommand(NexaSessionHandle session, NexaArg* command, NexaArg* input,
                              NexaArg* output) {
  const auto slot = Nexa().NexaLoader.iface.ExecuteCommand;
  return slot != nullptr ? slot(session, command, input, output) : kNexaNotAvailable;
}

NexaStatus NexaCore_Init() {
  NexaLoaderState& loader = Nexa().NexaLoader;
  if (const NexaStatus status = LoadNexaLibrary(&loader, kNexaLibraryName); status != 0) {
    return status;
  }
  if (loader.iface.Initialize == nullptr) {
    UnloadNexaLibrary(&loader);
    return kNexaNotAvailable;
  }
  return loader.iface.Initialize();
}

void NexaCore_Uninit() {
  NexaLoaderState& loader = Nexa().NexaLoader;
  if (loader.iface.Uninitialize != nullptr) loader.iface.Uninitialize();
  UnloadNexaLibrary(&loader);
}

NexaStatus NEXA_Get_Session() {
  std::lock_guard lock(BringUpMutex());
  NexaProcessState& state = Nexa();
  state.ConnectRetryCount = 0;
  if (state.NexaSession.load() != kNoSession) return kNexaSuccess;

  // An earlier bring-up that failed after loading (Initialize or CreateSession failed)
  // left the library loaded: take it down first, so it is neither leaked nor initialised
  // twice.
  if (LibraryLoaded(state.NexaLoader)) NexaCore_Uninit();

  if (const NexaStatus status = NexaCore_Init(); status != kNexaSuccess) {
    std::cerr << "NexaCore_Init() failed\n" << std::flush;
    return status;
  }

  const NexaSessionHandle session = CallCreateSession(&NexaClientInfo);
  state.NexaSession.store(session);
  if (session != kNoSession && CallConnectSession(session) != kNexaSuccess) {
    // One attempt is all the retry limit allows; a refused connection fails nothing.
    ++state.ConnectRetryCount;
  }

  uint32_t pl2 = 0;
  if (const NexaStatus status = GetPlatformPowerLimit(session, 1, &pl2); status != kNexaSuccess) {
    std::cerr << "GetPlatformPowerLimit(PL2) failed\n" << std::flush;
    return status;
  }
  state.SavedPl2Limit = pl2;
  return kNexaSuccess;
}

void NEXA_Release_Session() {
  std::lock_guard lock(BringUpMutex());
  NexaProcessState& state = Nexa();
  const NexaSessionHandle session = state.NexaSession.load();
  if (session != kNoSession) {
    CallDisconnectSession(session);
    CallDestroySession(session);
    state.NexaSession.store(kNoSession);
  }
  NexaCore_Uninit();
}

void EnsureNexaSession() {
  if (Nexa().NexaSession.load() != kNoSession) return;
  if (NEXA_Get_Session() != kNexaSuccess) {
    std::cerr << "NEXA_Get_Session failed when call NexaCore_Init()\n" << std::flush;
  }
}

}  // namespace gearbox
