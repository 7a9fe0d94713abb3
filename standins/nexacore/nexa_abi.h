// The framework client library's binary interface as this library publishes it: the
// interface record a caller hands to GetNexaInterface and the command argument record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nexa_standin {

using SessionHandle = int64_t;

#pragma pack(push, 1)

struct CommandArg {
  uint32_t type;
  void* data;
  uint32_t size;
  uint32_t length;
};

struct InterfaceRecord {
  uint32_t signature;
  uint16_t version;
  uint16_t recordSize;
  uint8_t reserved[40];
  char apiVersion[20];
  void* slots[11];  // slot n is slots[n - 1]
};

#pragma pack(pop)

static_assert(sizeof(CommandArg) == 20);
static_assert(offsetof(CommandArg, size) == 12);
static_assert(sizeof(InterfaceRecord) == 156);
static_assert(offsetof(InterfaceRecord, apiVersion) == 48);
static_assert(offsetof(InterfaceRecord, slots) == 68);

inline constexpr uint32_t kSignature = 7;
inline constexpr uint16_t kVersion = 1;
inline constexpr uint16_t kRecordSize = sizeof(InterfaceRecord);
inline constexpr char kApiVersionPrefix[] = "1.0.";

// Argument types.
inline constexpr uint32_t kTypePowerLimitEnable = 3;
inline constexpr uint32_t kTypeCommandText = 8;
inline constexpr uint32_t kTypePowerLimit = 26;
inline constexpr uint32_t kTypePrefMax = 29;
inline constexpr uint32_t kTypeEventBuffer = 32;

// Statuses of this library.
inline constexpr uint32_t kStatusOk = 0;
inline constexpr uint32_t kStatusBadArgument = 1;
inline constexpr uint32_t kStatusUnknownCommand = 2;
inline constexpr uint32_t kStatusBadSession = 3;
inline constexpr uint32_t kStatusValueRejected = 4;
inline constexpr uint32_t kStatusNotInitialized = 5;
inline constexpr uint32_t kStatusBadHeader = 6;
inline constexpr uint32_t kStatusNotSupported = 7;

// Client registration record: version at 0, service address at 1176 (280 bytes).
inline constexpr size_t kClientInfoAddressOffset = 1176;
inline constexpr size_t kClientInfoAddressSize = 280;
inline constexpr char kServiceAddress[] = "pipe://nexasrv.elevated";

}  // namespace nexa_standin
