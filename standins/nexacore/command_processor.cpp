// The text commands of the simulated platform.
#include "command_processor.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace nexa_standin {
namespace {

// Looks a command's text up in a fixed table and, by the kind of its row, copies a stored number
// out, stores a new one or keeps an event's bytes. The text record is checked first, then the
// lookup, the count, the delay and the injected status; only after these are the argument records
// checked. A known command with bad arguments is therefore still counted and delayed. The state
// itself lives in the caller's PlatformStore.
enum class Kind { Get, Set, Event };

// Only a Get reads `fallback`, and only a Set of a type other than kTypePowerLimitEnable reads
// `highest`, so the 0 in the other rows is not a limit.
struct CommandSpec {
  const char* text;
  Kind kind;
  const char* value;  // state value name
  uint32_t type;      // argument type of the value
  uint32_t fallback;
  uint32_t highest;  // largest value a set accepts
};

constexpr uint32_t kMaxPowerMw = 1000000;
constexpr uint32_t kMaxEventBytes = 4096;
// The header ends with the data length, four bytes at offset 16: 16 + 4 = 20.
constexpr uint32_t kEventHeaderBytes = 20;

// A Get and its Set name the same state value, which is how a read returns what was last set.
constexpr CommandSpec kCommands[] = {
    {"execute-primitive TCPU GET_PERF_PREFERENCE_MAX", Kind::Get, kPrefMax, kTypePrefMax,
     kDefaultPrefMax, 0},
    {"execute-primitive TCPU SET_PERF_PREFERENCE_MAX", Kind::Set, kPrefMax, kTypePrefMax,
     kDefaultPrefMax, 10000},
    {"execute-primitive TCPU GET_RAPL_POWER_LIMIT_1", Kind::Get, kPl1, kTypePowerLimit, kDefaultPl1,
     0},
    {"execute-primitive TCPU GET_RAPL_POWER_LIMIT_2", Kind::Get, kPl2, kTypePowerLimit, kDefaultPl2,
     0},
    {"execute-primitive TCPU SET_RAPL_POWER_LIMIT_1", Kind::Set, kPl1, kTypePowerLimit, kDefaultPl1,
     kMaxPowerMw},
    {"execute-primitive TCPU SET_RAPL_POWER_LIMIT_2", Kind::Set, kPl2, kTypePowerLimit, kDefaultPl2,
     kMaxPowerMw},
    {"execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_1", Kind::Get, kPl1Enable,
     kTypePowerLimitEnable, kDefaultEnable, 0},
    {"execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_2", Kind::Get, kPl2Enable,
     kTypePowerLimitEnable, kDefaultEnable, 0},
    {"execute-primitive TCPU SET_RAPL_POWER_LIMIT_ENABLE_1", Kind::Set, kPl1Enable,
     kTypePowerLimitEnable, kDefaultEnable, 0xFFFFFFFF},
    {"execute-primitive TCPU SET_RAPL_POWER_LIMIT_ENABLE_2", Kind::Set, kPl2Enable,
     kTypePowerLimitEnable, kDefaultEnable, 0xFFFFFFFF},
    {"Send-Event QDLX APP_BROADCAST", Kind::Event, kLastEvent, kTypeEventBuffer, 0, 0},
};

// The command text when the record is a well-formed text argument, else null.
const char* CommandText(const CommandArg* command) {
  // Size and length must agree and be non-zero, which keeps `length - 1` below from wrapping.
  if (command == nullptr || command->type != kTypeCommandText || command->data == nullptr ||
      command->size == 0 || command->length != command->size) {
    return nullptr;
  }
  const auto* text = static_cast<const char*>(command->data);
  // The last byte is tested first so that strlen stops inside the record. A zero byte earlier in
  // the text is refused too: "ab", 0, "c", 0 has length 5, but strlen gives 2, not 4.
  if (text[command->length - 1] != '\0' || std::strlen(text) != command->length - 1) return nullptr;
  return text;
}

bool IsValueInput(const CommandArg* input, uint32_t type) {
  return input != nullptr && input->type == type && input->data != nullptr &&
         input->size == sizeof(uint32_t) && input->length == sizeof(uint32_t);
}

// Unlike an input, an output may be larger than four bytes, and its `length` is not looked at
// because a Get overwrites it.
bool IsValueOutput(const CommandArg* output, uint32_t type) {
  return output != nullptr && output->type == type && output->data != nullptr &&
         output->size >= sizeof(uint32_t);
}

bool IsEventInput(const CommandArg* input) {
  if (input == nullptr || input->type != kTypeEventBuffer || input->data == nullptr ||
      input->length != input->size || input->size < kEventHeaderBytes ||
      input->size > kMaxEventBytes) {
    return false;
  }
  uint32_t dataLength = 0;
  std::memcpy(&dataLength, static_cast<const uint8_t*>(input->data) + 16, sizeof dataLength);
  // The sum can wrap, but a wrapped sum is at most 19 and the length is at least 20, so a huge
  // data length never matches. A 4096-byte event carries 4076 bytes of data.
  return dataLength + kEventHeaderBytes == input->length;
}

}  // namespace

uint32_t ExecuteTextCommand(PlatformStore& store, const CommandArg* command,
                            const CommandArg* input, CommandArg* output) {
  const char* text = CommandText(command);
  if (text == nullptr) return kStatusBadArgument;
  const CommandSpec* known = nullptr;
  for (const CommandSpec& candidate : kCommands) {
    if (std::strcmp(candidate.text, text) == 0) known = &candidate;
  }
  if (known == nullptr) return kStatusUnknownCommand;
  store.Count(text);
  // Counted first, so that a test sees the call begin before it answers.
  if (const uint32_t delay = store.CommandDelayMs(text); delay != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }
  // Returned before the argument checks, so it also answers a call whose arguments are malformed,
  // and the state stays as it was.
  if (const uint32_t injected = store.CommandFault(text); injected != 0) return injected;

  if (known->kind == Kind::Get) {
    if (input != nullptr || !IsValueOutput(output, known->type)) return kStatusBadArgument;
    const uint32_t value = store.Value(known->value, known->fallback);
    std::memcpy(output->data, &value, sizeof value);
    output->length = sizeof value;
    return kStatusOk;
  }
  if (known->kind == Kind::Set) {
    if (output != nullptr || !IsValueInput(input, known->type)) return kStatusBadArgument;
    uint32_t value = 0;
    std::memcpy(&value, input->data, sizeof value);
    // Enable values skip the range check, so 0 can be stored for them. For the rest 0 is refused
    // and `highest` is still accepted: 10000 passes for PrefMax, 10001 does not.
    if (known->type != kTypePowerLimitEnable && (value == 0 || value > known->highest)) {
      return kStatusValueRejected;
    }
    store.SetValue(known->value, value);
    return kStatusOk;
  }
  if (output != nullptr || !IsEventInput(input)) return kStatusBadArgument;
  store.SetBytes(kLastEvent, static_cast<const uint8_t*>(input->data), input->length);
  store.SetValue(kEventCount, store.Value(kEventCount, 0) + 1);
  return kStatusOk;
}

}  // namespace nexa_standin
