// Bring-up and teardown of the framework session.
#include "power/nexa_session.h"

#include <iostream>

#include "power/nexa_client_info.h"
#include "power/nexa_slots.h"
#include "power/platform_commands.h"

namespace gearbox {
namespace {

bool LibraryLoaded(const NexaLoaderState& loader) {
  return loader.moduleRecord.has_value() && loader.moduleRecord->module != nullptr;
}

}  // namespace

NexaStatus NexaSession::Init() {
  if (const NexaStatus status = LoadNexaLibrary(systems_, &loader_, kNexaLibraryName);
      status != 0) {
    return status;
  }
  if (loader_.iface.Initialize == nullptr) {
    UnloadNexaLibrary(&loader_);
    return kNexaNotAvailable;
  }
  return loader_.iface.Initialize();
}

void NexaSession::Uninit() {
  if (loader_.iface.Uninitialize != nullptr) loader_.iface.Uninitialize();
  UnloadNexaLibrary(&loader_);
}

NexaStatus NexaSession::Open() {
  std::lock_guard lock(bringUp_);
  connectRetryCount_ = 0;
  if (handle_.load() != kNoSession) return kNexaSuccess;

  // An earlier bring-up that failed after loading (Initialize or CreateSession failed)
  // left the library loaded: take it down first, so it is neither leaked nor initialised
  // twice.
  if (LibraryLoaded(loader_)) Uninit();

  if (const NexaStatus status = Init(); status != kNexaSuccess) {
    std::cerr << "NexaCore_Init() failed\n" << std::flush;
    return status;
  }

  const NexaSessionHandle session = CallCreateSession(loader_.iface, &NexaClientInfo);
  handle_.store(session);
  if (session != kNoSession && CallConnectSession(loader_.iface, session) != kNexaSuccess) {
    // One attempt is all the retry limit allows; a refused connection fails nothing.
    ++connectRetryCount_;
  }

  uint32_t pl2 = 0;
  if (const NexaStatus status = GetPlatformPowerLimit(loader_.iface, session, 1, &pl2);
      status != kNexaSuccess) {
    std::cerr << "GetPlatformPowerLimit(PL2) failed\n" << std::flush;
    return status;
  }
  savedPl2Limit_ = pl2;
  return kNexaSuccess;
}

void NexaSession::Release() {
  std::lock_guard lock(bringUp_);
  const NexaSessionHandle session = handle_.load();
  if (session != kNoSession) {
    CallDisconnectSession(loader_.iface, session);
    CallDestroySession(loader_.iface, session);
    handle_.store(kNoSession);
  }
  Uninit();
}

void NexaSession::Ensure() {
  if (handle_.load() != kNoSession) return;
  if (Open() != kNexaSuccess) {
    std::cerr << "NEXA_Get_Session failed when call NexaCore_Init()\n" << std::flush;
  }
}

}  // namespace gearbox
