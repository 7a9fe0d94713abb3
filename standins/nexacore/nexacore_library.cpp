// nexacore.dll stand-in: GetNexaInterface, the slot functions and the sessions of this
// process, over the platform state in the registry.
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "command_processor.h"
#include "nexa_abi.h"
#include "registry_store.h"

namespace nexa_standin {
namespace {

// Hands out function pointers through GetNexaInterface and answers the calls made through them.
// The initialized flag and the open session handles belong to this process, while counts, faults
// and power state go through RegistryStore. A caller must initialize and then create a session
// before ExecuteCommand passes anything on to ExecuteTextCommand. Connecting is checked but not
// recorded, so commands do not depend on it.
struct Sessions {
  std::mutex mutex;
  std::set<SessionHandle> open;
  // Only ever counts up, even across Uninitialize, so a handle is not reused and an old one stays
  // invalid.
  SessionHandle next = 1;
};

Sessions& ProcessSessions() {
  static Sessions sessions;
  return sessions;
}

std::atomic<bool> initialized{false};

bool IsOpen(SessionHandle session) {
  Sessions& sessions = ProcessSessions();
  std::lock_guard lock(sessions.mutex);
  return sessions.open.count(session) != 0;
}

uint32_t Initialize() {
  RegistryStore store;
  store.Count("Initialize");
  // An injected status returns before the flag is set, so it leaves the flag as it was.
  if (const uint32_t injected = store.Fault(kFaultInitializeStatus); injected != 0) return injected;
  initialized = true;
  return kStatusOk;
}

uint32_t Uninitialize() {
  RegistryStore().Count("Uninitialize");
  initialized = false;
  Sessions& sessions = ProcessSessions();
  std::lock_guard lock(sessions.mutex);
  // Handles still open end here; destroying one afterwards gives kStatusBadSession.
  sessions.open.clear();
  return kStatusOk;
}

bool IsOurClient(const void* clientInfo) {
  if (clientInfo == nullptr) return false;
  const auto* bytes = static_cast<const char*>(clientInfo);
  uint32_t version = 0;
  std::memcpy(&version, bytes, sizeof version);
  // The record carries no size, so the caller must supply one that reaches this field, which ends
  // at 1176 + 280 = 1456 bytes.
  const char* address = bytes + kClientInfoAddressOffset;
  // The address is read only for version 1, and strnlen finds its terminator inside the field
  // before strcmp relies on it.
  return version == 1 && strnlen(address, kClientInfoAddressSize) < kClientInfoAddressSize &&
         std::strcmp(address, kServiceAddress) == 0;
}

SessionHandle CreateSession(const void* clientInfo) {
  RegistryStore store;
  store.Count("CreateSession");
  // The three refusals look alike to the caller and use up no handle.
  if (!initialized || store.Fault(kFaultCreateSessionFails) != 0 || !IsOurClient(clientInfo))
    return -1;
  Sessions& sessions = ProcessSessions();
  std::lock_guard lock(sessions.mutex);
  const SessionHandle session = sessions.next++;
  sessions.open.insert(session);
  return session;
}

uint32_t DestroySession(SessionHandle session) {
  RegistryStore().Count("DestroySession");
  Sessions& sessions = ProcessSessions();
  std::lock_guard lock(sessions.mutex);
  return sessions.open.erase(session) != 0 ? kStatusOk : kStatusBadSession;
}

uint32_t ConnectSession(SessionHandle session) {
  RegistryStore store;
  store.Count("ConnectSession");
  if (const uint32_t injected = store.Fault(kFaultConnectStatus); injected != 0) return injected;
  return IsOpen(session) ? kStatusOk : kStatusBadSession;
}

uint32_t DisconnectSession(SessionHandle session) {
  RegistryStore().Count("DisconnectSession");
  // The handle stays open, so it can be connected again and must still be destroyed.
  return IsOpen(session) ? kStatusOk : kStatusBadSession;
}

uint32_t ExecuteCommand(SessionHandle session, CommandArg* command, CommandArg* input,
                        CommandArg* output) {
  // Tested first, so before Initialize even an invalid handle gives kStatusNotInitialized.
  if (!initialized) return kStatusNotInitialized;
  if (!IsOpen(session)) return kStatusBadSession;
  RegistryStore store;
  return ExecuteTextCommand(store, command, input, output);
}

// Slots 3, 8, 10 and 11 belong to operations this library does not offer.
uint32_t NotSupported() { return kStatusNotSupported; }

// The version text must end within its 20 bytes and needs only the prefix to match: "1.0.7" passes
// and "1.1.0" does not.
bool IsAcceptedHeader(const InterfaceRecord& record) {
  return record.signature == kSignature && record.version == kVersion &&
         record.recordSize == kRecordSize &&
         strnlen(record.apiVersion, sizeof record.apiVersion) < sizeof record.apiVersion &&
         std::strncmp(record.apiVersion, kApiVersionPrefix, std::strlen(kApiVersionPrefix)) == 0;
}

}  // namespace
}  // namespace nexa_standin

extern "C" __declspec(dllexport) uint32_t GetNexaInterface(nexa_standin::InterfaceRecord* record) {
  using namespace nexa_standin;
  RegistryStore store;
  store.Count("GetNexaInterface");
  if (record == nullptr) return kStatusBadArgument;
  if (!IsAcceptedHeader(*record)) return kStatusBadHeader;

  // The order is the binary interface: a caller finds each function by its position. Slot 3 is
  // null, not NotSupported, so it cannot be called.
  void* const slots[11] = {reinterpret_cast<void*>(&Initialize),
                           reinterpret_cast<void*>(&Uninitialize),
                           nullptr,
                           reinterpret_cast<void*>(&CreateSession),
                           reinterpret_cast<void*>(&DestroySession),
                           reinterpret_cast<void*>(&ConnectSession),
                           reinterpret_cast<void*>(&DisconnectSession),
                           reinterpret_cast<void*>(&NotSupported),
                           reinterpret_cast<void*>(&ExecuteCommand),
                           reinterpret_cast<void*>(&NotSupported),
                           reinterpret_cast<void*>(&NotSupported)};
  std::memcpy(record->slots, slots, sizeof slots);

  const uint32_t missing = store.Fault(kFaultMissingSlot);
  // Done after the copy, which would otherwise restore the pointer. A fault of 4 clears slots[3],
  // CreateSession; 0 or anything above 11 changes nothing.
  if (missing >= 1 && missing <= 11) record->slots[missing - 1] = nullptr;
  // The caller then sees 160 instead of 156 together with kStatusOk.
  if (store.Fault(kFaultChangeHeader) != 0) record->recordSize = kRecordSize + 4;
  return kStatusOk;
}
