// The records exchanged with the framework client library: its interface record with the
// function slots, and the argument record of its text commands. Packed, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gearbox {

#pragma pack(push, 1)

// One argument of ExecuteCommand: the command text, an input value or an output buffer.
struct NexaArg {
  uint32_t type;
  void* data;
  uint32_t size;    // buffer size in bytes
  uint32_t length;  // bytes of data held (0 for an output not yet written)
};

#pragma pack(pop)

static_assert(sizeof(NexaArg) == 20);
static_assert(offsetof(NexaArg, type) == 0);
static_assert(offsetof(NexaArg, data) == 4);
static_assert(offsetof(NexaArg, size) == 12);
static_assert(offsetof(NexaArg, length) == 16);

// Argument type codes.
inline constexpr uint32_t kNexaTypePowerLimitEnable = 3;
inline constexpr uint32_t kNexaTypeCommandText = 8;
inline constexpr uint32_t kNexaTypePowerLimit = 26;
inline constexpr uint32_t kNexaTypePrefMax = 29;
inline constexpr uint32_t kNexaTypeEventBuffer = 32;

using NexaSessionHandle = int64_t;
inline constexpr NexaSessionHandle kNoSession = -1;

// The slots as gearbox calls them. Statuses are 32-bit (0 = success); slots whose result is
// ignored still return one.
using NexaInitializeFn = uint32_t (*)();
using NexaUninitializeFn = uint32_t (*)();
using NexaCreateSessionFn = NexaSessionHandle (*)(const void* clientInfo);
using NexaSessionFn = uint32_t (*)(NexaSessionHandle session);
using NexaExecuteCommandFn = uint32_t (*)(NexaSessionHandle session, NexaArg* command,
                                          NexaArg* input, NexaArg* output);

#pragma pack(push, 1)

// The interface record: the caller writes the header and its API version, the library
// fills the slots. Slots 3, 7, 8, 10 and 11 are never called.
struct NexaInterface {
  uint32_t signature;   // 7
  uint16_t version;     // 1
  uint16_t recordSize;  // 156
  uint8_t reserved[40];
  char apiVersion[20];                  // "1.0.11400", NUL-padded
  NexaInitializeFn Initialize;          // slot 1
  NexaUninitializeFn Uninitialize;      // slot 2
  void* unused3;                        // slot 3
  NexaCreateSessionFn CreateSession;    // slot 4
  NexaSessionFn DestroySession;         // slot 5
  NexaSessionFn ConnectSession;         // slot 6
  NexaSessionFn DisconnectSession;      // slot 7, may be null
  void* unused8;                        // slot 8
  NexaExecuteCommandFn ExecuteCommand;  // slot 9
  void* unused10;                       // slot 10
  void* unused11;                       // slot 11
};

#pragma pack(pop)

static_assert(sizeof(NexaInterface) == 156);
static_assert(offsetof(NexaInterface, version) == 4);
static_assert(offsetof(NexaInterface, recordSize) == 6);
static_assert(offsetof(NexaInterface, apiVersion) == 48);
static_assert(offsetof(NexaInterface, Initialize) == 68);
static_assert(offsetof(NexaInterface, CreateSession) == 68 + 3 * 8);
static_assert(offsetof(NexaInterface, ExecuteCommand) == 68 + 8 * 8);
static_assert(offsetof(NexaInterface, unused11) == 68 + 10 * 8);

inline constexpr uint32_t kNexaSignature = 7;
inline constexpr uint16_t kNexaInterfaceVersion = 1;
inline constexpr uint16_t kNexaInterfaceSize = sizeof(NexaInterface);
inline constexpr char kNexaApiVersion[] = "1.0.11400";

using GetNexaInterfaceFn = uint32_t (*)(NexaInterface* record);

}  // namespace gearbox
