// The text commands, their argument records and their checks.
#include "power/platform_commands.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "power/nexa_slots.h"

namespace gearbox {
namespace {

// The wrappers that take an index test it here first, before they look at a value or an output
// pointer. The later choices of the form index == 0 ? ... : ... rely on that: once the check has
// passed, "not 0" can only mean 1.
bool IsPowerLimitIndex(int32_t index) { return index == 0 || index == 1; }

// Size and length both count the terminating NUL, so the 29 characters of kCmdSendEvent give 30.
// The record's data pointer is not const, hence the cast; the text behind it is a constant and
// must not be written through the record.
NexaArg CommandArg(const char* text) {
  const auto bytes = static_cast<uint32_t>(std::strlen(text) + 1);
  return NexaArg{kNexaTypeCommandText, const_cast<char*>(text), bytes, bytes};
}

NexaArg InputArg(uint32_t type, void* value, uint32_t bytes) {
  return NexaArg{type, value, bytes, bytes};
}

// The size is the room offered, 4 bytes, and the length starts at 0 because the variable holds no
// result yet.
NexaArg OutputArg(uint32_t type, uint32_t* variable) {
  return NexaArg{type, variable, sizeof *variable, 0};
}

NexaStatus Get(const NexaInterface& nexa, NexaSessionHandle session, const char* text,
               uint32_t type, uint32_t* variable) {
  NexaArg command = CommandArg(text);
  NexaArg output = OutputArg(type, variable);
  return CallExecuteCommand(nexa, session, &command, nullptr, &output);
}

// The record points at this function's own copy of the value, which lives until the call returns.
// The record must not be kept beyond that.
NexaStatus Set(const NexaInterface& nexa, NexaSessionHandle session, const char* text,
               uint32_t type, uint32_t value) {
  NexaArg command = CommandArg(text);
  NexaArg input = InputArg(type, &value, sizeof value);
  return CallExecuteCommand(nexa, session, &command, &input, nullptr);
}

}  // namespace

OemVarPayload MakeOemVarPayload(int32_t index, uint32_t value) {
  OemVarPayload payload{};
  std::memcpy(payload.identifier, kOemVarPayloadId, sizeof payload.identifier);
  payload.dataLength = kOemVarDataLength;
  // An index outside 1 to 5 leaves all six entries zero but still yields a payload with identifier
  // and length. Index 3 with value 7 fills entries[3] with {3, 7}, which starts at byte 20 + 3 * 8
  // = 44; entry 0 stays zero.
  if (index >= 1 && index <= 5) {
    payload.entries[index].index = static_cast<uint32_t>(index);
    payload.entries[index].value = value;
  }
  return payload;
}

NexaStatus GetPlatformPrefMax(const NexaInterface& nexa, NexaSessionHandle session,
                              uint32_t* prefMax) {
  if (prefMax == nullptr) return kNexaNullArgument;
  return Get(nexa, session, kCmdGetPrefMax, kNexaTypePrefMax, prefMax);
}

NexaStatus SetPlatformPrefMax(const NexaInterface& nexa, NexaSessionHandle session,
                              uint32_t prefMax) {
  // Both ends are allowed: 2100 and 10000 are sent, 2099 and 10001 return 2301.
  if (prefMax < kPrefMaxLowest || prefMax > kPrefMaxHighest) return kNexaOutOfRange;
  return Set(nexa, session, kCmdSetPrefMax, kNexaTypePrefMax, prefMax);
}

NexaStatus GetPlatformPowerLimit(const NexaInterface& nexa, NexaSessionHandle session,
                                 int32_t index, uint32_t* milliwatts) {
  // The index is judged before the pointer, so index 2 with a null pointer returns 1002, not 2300.
  if (!IsPowerLimitIndex(index)) return kNexaUnsupported;
  if (milliwatts == nullptr) return kNexaNullArgument;
  return Get(nexa, session, index == 0 ? kCmdGetPl1 : kCmdGetPl2, kNexaTypePowerLimit, milliwatts);
}

NexaStatus SetPlatformPowerLimit(const NexaInterface& nexa, NexaSessionHandle session,
                                 int32_t index, uint32_t milliwatts) {
  if (!IsPowerLimitIndex(index)) return kNexaUnsupported;
  // The range depends on the index: 40000 mW is refused for index 0, whose highest is 30000, and
  // sent for index 1, whose highest is 115000.
  const uint32_t lowest = index == 0 ? kPl1LowestMw : kPl2LowestMw;
  const uint32_t highest = index == 0 ? kPl1HighestMw : kPl2HighestMw;
  if (milliwatts < lowest || milliwatts > highest) return kNexaOutOfRange;
  return Set(nexa, session, index == 0 ? kCmdSetPl1 : kCmdSetPl2, kNexaTypePowerLimit, milliwatts);
}

NexaStatus GetPlatformPowerLimitEnable(const NexaInterface& nexa, NexaSessionHandle session,
                                       int32_t index, uint32_t* enable) {
  if (!IsPowerLimitIndex(index)) return kNexaUnsupported;
  if (enable == nullptr) return kNexaNullArgument;
  const char* text = index == 0 ? kCmdGetPl1Enable : kCmdGetPl2Enable;
  // The longest trace line takes 108 characters: 27 for the name, 52 for the command, up to 10 for
  // the flag and 19 of fixed text, so 160 leaves room.
  char line[160];
  // This reads the caller's variable before the command runs, so it must hold a value on entry
  // even though it is an output.
  std::snprintf(line, sizeof line, "%s: cmd=%s, pl_enable=%u\n", "GetPlatformPowerLimitEnable",
                text, *enable);
  std::cerr << line << std::flush;
  const NexaStatus status = Get(nexa, session, text, kNexaTypePowerLimitEnable, enable);
  std::snprintf(line, sizeof line, "%s: return=%u\n", "GetPlatformPowerLimitEnable", *enable);
  std::cerr << line << std::flush;
  return status;
}

NexaStatus SetPlatformPowerLimitEnable(const NexaInterface& nexa, NexaSessionHandle session,
                                       int32_t index, uint32_t enable) {
  if (!IsPowerLimitIndex(index)) return kNexaUnsupported;
  return Set(nexa, session, index == 0 ? kCmdSetPl1Enable : kCmdSetPl2Enable,
             kNexaTypePowerLimitEnable, enable);
}

NexaStatus SendPlatformEvent(const NexaInterface& nexa, NexaSessionHandle session,
                             const OemVarPayload* payload) {
  if (payload == nullptr) return kNexaNullArgument;
  NexaArg command = CommandArg(kCmdSendEvent);
  // The input record needs a pointer it may write through, while the caller's payload is const.
  // The copy keeps the caller's 68 bytes unchanged whatever happens to the record's data.
  OemVarPayload copy = *payload;
  NexaArg input = InputArg(kNexaTypeEventBuffer, &copy, sizeof copy);
  return CallExecuteCommand(nexa, session, &command, &input, nullptr);
}

}  // namespace gearbox
