// The framework session: the library's bring-up and teardown over the operating system it
// is given, and the one session opened through it. The DLL keeps one for the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "power/nexa_loader.h"
#include "power/nexa_records.h"
#include "power/nexa_status.h"

namespace gearbox {

class NexaSession {
 public:
  // Finds and loads the library through `systems`, which must outlive the session. A
  // session destroyed with its library loaded unloads it without calling it.
  explicit NexaSession(const NexaLoaderSystems& systems) : systems_(systems) {}
  NexaSession(const NexaSession&) = delete;
  NexaSession& operator=(const NexaSession&) = delete;

  // Loads and binds the library, then calls its Initialize (NexaCore_Init).
  NexaStatus Init();
  // Calls Uninitialize when offered and unloads the library (NexaCore_Uninit).
  void Uninit();
  // 0 when a session exists or was opened; otherwise the failing step's status
  // (NEXA_Get_Session).
  NexaStatus Open();
  // Closes the session (when open) and unloads the library (NEXA_Release_Session).
  void Release();
  // The exports' first step: opens the session when there is none, reporting a failure on
  // standard error and going on regardless.
  void Ensure();

  NexaSessionHandle Handle() const { return handle_.load(); }
  // PL2 in milliwatts as read when the session was opened.
  uint32_t SavedPl2Limit() const { return savedPl2Limit_; }
  uint32_t ConnectRetryCount() const { return connectRetryCount_; }
  const NexaLoaderState& Loader() const { return loader_; }
  // The library's slots; all null while it is not loaded.
  const NexaInterface& Interface() const { return loader_.iface; }

 private:
  NexaLoaderSystems systems_;
  // Serialises bring-up and teardown, so two threads that find no session at the same time
  // do not load and initialise the library twice.
  std::mutex bringUp_;
  std::atomic<NexaSessionHandle> handle_{kNoSession};
  NexaLoaderState loader_;
  uint32_t savedPl2Limit_ = 0;
  uint32_t connectRetryCount_ = 0;
};

}  // namespace gearbox
