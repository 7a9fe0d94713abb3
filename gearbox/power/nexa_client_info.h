// The client registration record handed to CreateSession: who gearbox is and which
// service it talks to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gearbox {

#pragma pack(push, 1)

struct NexaClientInfoRecord {
  uint32_t version;          // 1
  char clientName[64];       // "Gearbox-Tuning-Agent"
  char clientVersion[20];    // "1.0.11400.36477"
  char description[1088];    // "NEXA Core API PnP Tuning"
  char serviceAddress[280];  // "pipe://nexasrv.elevated"
};

#pragma pack(pop)

static_assert(offsetof(NexaClientInfoRecord, clientName) == 4);
static_assert(offsetof(NexaClientInfoRecord, clientVersion) == 68);
static_assert(offsetof(NexaClientInfoRecord, description) == 88);
static_assert(offsetof(NexaClientInfoRecord, serviceAddress) == 1176);
static_assert(sizeof(NexaClientInfoRecord) == 1456);

// The program's one registration record; every byte not named is zero.
extern const NexaClientInfoRecord NexaClientInfo;

}  // namespace gearbox
