// The text commands that read and set the processor's power settings, with the checks
// made before a command is sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "power/nexa_records.h"
#include "power/nexa_status.h"

namespace gearbox {

inline constexpr char kCmdGetPrefMax[] = "execute-primitive TCPU GET_PERF_PREFERENCE_MAX";
inline constexpr char kCmdSetPrefMax[] = "execute-primitive TCPU SET_PERF_PREFERENCE_MAX";
inline constexpr char kCmdGetPl1[] = "execute-primitive TCPU GET_RAPL_POWER_LIMIT_1";
inline constexpr char kCmdGetPl2[] = "execute-primitive TCPU GET_RAPL_POWER_LIMIT_2";
inline constexpr char kCmdSetPl1[] = "execute-primitive TCPU SET_RAPL_POWER_LIMIT_1";
inline constexpr char kCmdSetPl2[] = "execute-primitive TCPU SET_RAPL_POWER_LIMIT_2";
inline constexpr char kCmdGetPl1Enable[] = "execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_1";
inline constexpr char kCmdGetPl2Enable[] = "execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_2";
inline constexpr char kCmdSetPl1Enable[] = "execute-primitive TCPU SET_RAPL_POWER_LIMIT_ENABLE_1";
inline constexpr char kCmdSetPl2Enable[] = "execute-primitive TCPU SET_RAPL_POWER_LIMIT_ENABLE_2";
inline constexpr char kCmdSendEvent[] = "Send-Event QDLX APP_BROADCAST";

inline constexpr uint32_t kPrefMaxLowest = 2100;
inline constexpr uint32_t kPrefMaxHighest = 10000;
inline constexpr uint32_t kPl1LowestMw = 500;
inline constexpr uint32_t kPl1HighestMw = 30000;
inline constexpr uint32_t kPl2LowestMw = 250;
inline constexpr uint32_t kPl2HighestMw = 115000;

#pragma pack(push, 1)

// The application event's payload: an identifier, the data length and six
// (variable index, value) entries.
struct OemVarPayload {
  struct Entry {
    uint32_t index;
    uint32_t value;
  };
  uint8_t identifier[16];
  uint32_t dataLength;
  Entry entries[6];
};

#pragma pack(pop)

static_assert(sizeof(OemVarPayload) == 68);
static_assert(offsetof(OemVarPayload, dataLength) == 16);
static_assert(offsetof(OemVarPayload, entries) == 20);

// {0206F98C-B03D-D049-BC21-FCB1C00D0F56} in memory order.
inline constexpr uint8_t kOemVarPayloadId[16] = {0x8C, 0xF9, 0x06, 0x02, 0x3D, 0xB0, 0x49, 0xD0,
                                                 0xBC, 0x21, 0xFC, 0xB1, 0xC0, 0x0D, 0x0F, 0x56};
inline constexpr uint32_t kOemVarDataLength = sizeof(OemVarPayload::entries);

// A zeroed payload with its identifier and data length, carrying `value` for variable
// `index` (1 to 5) in entry number `index`.
OemVarPayload MakeOemVarPayload(int32_t index, uint32_t value);

// Each wrapper sends its command through the ExecuteCommand slot of `nexa` on `session` and
// returns ExecuteCommand's status, 1400 when the library offers no
// ExecuteCommand, or the status of its own check (no command is sent then): 2301 for a
// value out of range, 1002 for a power-limit index other than 0 (PL1) or 1 (PL2), 2300 for
// a missing output variable or payload.
NexaStatus GetPlatformPrefMax(const NexaInterface& nexa, NexaSessionHandle session,
                              uint32_t* prefMax);
NexaStatus SetPlatformPrefMax(const NexaInterface& nexa, NexaSessionHandle session,
                              uint32_t prefMax);
NexaStatus GetPlatformPowerLimit(const NexaInterface& nexa, NexaSessionHandle session,
                                 int32_t index, uint32_t* milliwatts);
NexaStatus SetPlatformPowerLimit(const NexaInterface& nexa, NexaSessionHandle session,
                                 int32_t index, uint32_t milliwatts);
// Also traces the command and the flag before and after it on standard error.
NexaStatus GetPlatformPowerLimitEnable(const NexaInterface& nexa, NexaSessionHandle session,
                                       int32_t index, uint32_t* enable);
NexaStatus SetPlatformPowerLimitEnable(const NexaInterface& nexa, NexaSessionHandle session,
                                       int32_t index, uint32_t enable);
NexaStatus SendPlatformEvent(const NexaInterface& nexa, NexaSessionHandle session,
                             const OemVarPayload* payload);

}  // namespace gearbox
