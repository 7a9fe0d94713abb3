// Where the simulated platform keeps its power state, the faults a test asked for, and a
// count of every call: shared by every process that loads the library.
#pragma once

#include <cstdint>
#include <string>

namespace nexa_standin {

// Names of the state values and their defaults (a laptop part).
inline constexpr char kPrefMax[] = "PrefMax";
inline constexpr char kPl1[] = "PL1";
inline constexpr char kPl2[] = "PL2";
inline constexpr char kPl1Enable[] = "PL1Enable";
inline constexpr char kPl2Enable[] = "PL2Enable";
inline constexpr char kLastEvent[] = "LastEvent";
inline constexpr char kEventCount[] = "EventCount";

inline constexpr uint32_t kDefaultPrefMax = 10000;
inline constexpr uint32_t kDefaultPl1 = 28000;
inline constexpr uint32_t kDefaultPl2 = 64000;
inline constexpr uint32_t kDefaultEnable = 1;

// Names of the faults.
inline constexpr char kFaultChangeHeader[] = "ChangeHeader";
inline constexpr char kFaultMissingSlot[] = "MissingSlot";
inline constexpr char kFaultInitializeStatus[] = "InitializeStatus";
inline constexpr char kFaultCreateSessionFails[] = "CreateSessionFails";
inline constexpr char kFaultConnectStatus[] = "ConnectStatus";

class PlatformStore {
 public:
  virtual ~PlatformStore() = default;
  // A state value, or `fallback` when it was never set.
  virtual uint32_t Value(const std::string& name, uint32_t fallback) = 0;
  virtual void SetValue(const std::string& name, uint32_t value) = 0;
  virtual void SetBytes(const std::string& name, const uint8_t* data, uint32_t size) = 0;
  // An injected fault, 0 when none.
  virtual uint32_t Fault(const std::string& name) = 0;
  // The status injected for one command text, 0 when none.
  virtual uint32_t CommandFault(const std::string& commandText) = 0;
  // How long one command text takes before it answers, in milliseconds, 0 when at once: a
  // framework service that is slow to answer.
  virtual uint32_t CommandDelayMs(const std::string& commandText) = 0;
  // Counts one call of an operation or command.
  virtual void Count(const std::string& call) = 0;
};

}  // namespace nexa_standin
