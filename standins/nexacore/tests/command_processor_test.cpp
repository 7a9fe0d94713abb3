// The simulated platform's commands: values both ways, every malformed record refused
// without a change, injected statuses.
#include "command_processor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace nexa_standin {
namespace {

struct MemoryStore final : PlatformStore {
  std::map<std::string, uint32_t> values;
  std::map<std::string, std::vector<uint8_t>> bytes;
  std::map<std::string, uint32_t> faults;
  std::map<std::string, uint32_t> commandFaults;
  std::map<std::string, uint32_t> commandDelays;
  std::map<std::string, uint32_t> calls;

  uint32_t Value(const std::string& name, uint32_t fallback) override {
    const auto found = values.find(name);
    return found == values.end() ? fallback : found->second;
  }
  void SetValue(const std::string& name, uint32_t value) override { values[name] = value; }
  void SetBytes(const std::string& name, const uint8_t* data, uint32_t size) override {
    bytes[name].assign(data, data + size);
  }
  uint32_t Fault(const std::string& name) override { return faults[name]; }
  uint32_t CommandFault(const std::string& text) override { return commandFaults[text]; }
  uint32_t CommandDelayMs(const std::string& text) override { return commandDelays[text]; }
  void Count(const std::string& call) override { ++calls[call]; }
};

const std::string kGetPrefMax = "execute-primitive TCPU GET_PERF_PREFERENCE_MAX";
const std::string kSetPrefMax = "execute-primitive TCPU SET_PERF_PREFERENCE_MAX";
const std::string kSetPl2 = "execute-primitive TCPU SET_RAPL_POWER_LIMIT_2";
const std::string kGetPl1 = "execute-primitive TCPU GET_RAPL_POWER_LIMIT_1";
const std::string kSetEnable1 = "execute-primitive TCPU SET_RAPL_POWER_LIMIT_ENABLE_1";
const std::string kEvent = "Send-Event QDLX APP_BROADCAST";

// The record points into the caller's string, which must outlive it and keep its length. The added
// 1 counts the terminator, as the processor demands.
CommandArg Text(std::string& text) {
  const auto bytes = static_cast<uint32_t>(text.size() + 1);
  return CommandArg{kTypeCommandText, text.data(), bytes, bytes};
}

// Taking the text by value gives the record its own writable copy, which lives until the call
// returns.
uint32_t Get(MemoryStore& store, std::string text, uint32_t type, uint32_t& value) {
  CommandArg command = Text(text);
  // Offers 4 bytes of room with length 0, since the command sets the length.
  CommandArg output{type, &value, 4, 0};
  return ExecuteTextCommand(store, &command, nullptr, &output);
}

uint32_t Set(MemoryStore& store, std::string text, uint32_t type, uint32_t value) {
  CommandArg command = Text(text);
  CommandArg input{type, &value, 4, 4};
  return ExecuteTextCommand(store, &command, &input, nullptr);
}

TEST(StandinCommands, ReadDefaultsAndKeepWhatIsSet) {
  MemoryStore store;
  uint32_t value = 0;
  ASSERT_EQ(Get(store, kGetPrefMax, kTypePrefMax, value), kStatusOk);
  EXPECT_EQ(value, 10000u);
  ASSERT_EQ(Get(store, kGetPl1, kTypePowerLimit, value), kStatusOk);
  EXPECT_EQ(value, 28000u);
  ASSERT_EQ(Set(store, kSetPrefMax, kTypePrefMax, 4321), kStatusOk);
  ASSERT_EQ(Get(store, kGetPrefMax, kTypePrefMax, value), kStatusOk);
  EXPECT_EQ(value, 4321u);
  // Zero is accepted for an enable value, though the same number is refused as a power limit.
  EXPECT_EQ(Set(store, kSetEnable1, kTypePowerLimitEnable, 0), kStatusOk);
  EXPECT_EQ(store.values["PL1Enable"], 0u);
  // Only the two reads of this text count here; the set is counted under its own text.
  EXPECT_EQ(store.calls[kGetPrefMax], 2u);
}

TEST(StandinCommands, RefuseMalformedCommandTexts) {
  MemoryStore store;
  uint32_t value = 0;
  std::string good = kGetPrefMax;
  const auto bytes = static_cast<uint32_t>(good.size() + 1);
  std::string embedded = kGetPrefMax;
  // strlen now gives 5, while the record still claims the full length.
  embedded[5] = '\0';
  // The record built from this uses the length of the shorter text, so its last byte is the X and
  // the real terminator lies just outside.
  std::string unterminated = kGetPrefMax + "X";
  const struct {
    const char* name;
    CommandArg command;
  } kCases[] = {
      {"wrong type", {7, good.data(), bytes, bytes}},
      {"no data", {kTypeCommandText, nullptr, bytes, bytes}},
      {"size zero", {kTypeCommandText, good.data(), 0, 0}},
      {"length differs", {kTypeCommandText, good.data(), bytes, bytes - 1}},
      {"NUL not counted", {kTypeCommandText, good.data(), bytes - 1, bytes - 1}},
      {"embedded NUL", {kTypeCommandText, embedded.data(), bytes, bytes}},
      {"no NUL at the end", {kTypeCommandText, unterminated.data(), bytes, bytes}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CommandArg command = c.command;
    CommandArg output{kTypePrefMax, &value, 4, 0};
    EXPECT_EQ(ExecuteTextCommand(store, &command, nullptr, &output), kStatusBadArgument);
  }
  CommandArg output{kTypePrefMax, &value, 4, 0};
  EXPECT_EQ(ExecuteTextCommand(store, nullptr, nullptr, &output), kStatusBadArgument);
  // A well-formed record with a text outside the table gets a status of its own.
  EXPECT_EQ(Get(store, "execute-primitive TCPU GET_TURBO", kTypePrefMax, value),
            kStatusUnknownCommand);
  // Both kinds of refusal come before counting, so not even the unknown text leaves a trace.
  EXPECT_TRUE(store.calls.empty());
}

TEST(StandinCommands, RefuseMalformedValuesAndChangeNothing) {
  MemoryStore store;
  // A marker: any refused get that still wrote its output would overwrite the 7 checked at the
  // end.
  uint32_t value = 7;
  std::string get = kGetPrefMax;
  std::string set = kSetPrefMax;
  CommandArg getCommand = Text(get);
  CommandArg setCommand = Text(set);
  const struct {
    const char* name;
    CommandArg* command;
    CommandArg input;
    // Tells a null pointer from a zeroed record, which would be refused for other reasons.
    bool hasInput;
    CommandArg output;
    bool hasOutput;
  } kCases[] = {
      {"get without output", &getCommand, {}, false, {}, false},
      {"get, wrong output type", &getCommand, {}, false, {kTypePowerLimit, &value, 4, 0}, true},
      {"get, output too small", &getCommand, {}, false, {kTypePrefMax, &value, 2, 0}, true},
      {"get, output without buffer", &getCommand, {}, false, {kTypePrefMax, nullptr, 4, 0}, true},
      {"get with an input",
       &getCommand,
       {kTypePrefMax, &value, 4, 4},
       true,
       {kTypePrefMax, &value, 4, 0},
       true},
      {"set without input", &setCommand, {}, false, {}, false},
      {"set, wrong input type", &setCommand, {kTypePowerLimit, &value, 4, 4}, true, {}, false},
      {"set, wrong input length", &setCommand, {kTypePrefMax, &value, 4, 2}, true, {}, false},
      {"set with an output",
       &setCommand,
       {kTypePrefMax, &value, 4, 4},
       true,
       {kTypePrefMax, &value, 4, 0},
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CommandArg input = c.input;
    // A fresh copy for every case, because the processor takes the output record as writable.
    CommandArg output = c.output;
    EXPECT_EQ(ExecuteTextCommand(store, c.command, c.hasInput ? &input : nullptr,
                                 c.hasOutput ? &output : nullptr),
              kStatusBadArgument);
  }
  // One above the highest accepted preference, 10000. The record is well formed, so the status
  // differs from that of the cases above.
  EXPECT_EQ(Set(store, kSetPrefMax, kTypePrefMax, 10001), kStatusValueRejected);
  EXPECT_EQ(Set(store, kSetPl2, kTypePowerLimit, 0), kStatusValueRejected);
  // Holds although these calls were counted: only the values must stay untouched.
  EXPECT_TRUE(store.values.empty());
  EXPECT_EQ(value, 7u);
}

TEST(StandinCommands, KeepTheLastEventWhenItsLengthsAgree) {
  MemoryStore store;
  std::string text = kEvent;
  CommandArg command = Text(text);
  uint8_t payload[68] = {0x8C, 0xF9};
  // The length field starts at byte 16 with its low byte first, so this states 48 bytes of data,
  // and 20 + 48 gives the 68 of the record.
  payload[16] = 48;
  // Lies in the data part, so the comparison below also covers bytes after the header.
  payload[60] = 5;
  CommandArg input{kTypeEventBuffer, payload, 68, 68};
  ASSERT_EQ(ExecuteTextCommand(store, &command, &input, nullptr), kStatusOk);
  EXPECT_EQ(store.bytes["LastEvent"], std::vector<uint8_t>(payload, payload + 68));
  EXPECT_EQ(store.values["EventCount"], 1u);

  // Now 47 + 20 = 67, which disagrees with the record's 68.
  payload[16] = 47;
  EXPECT_EQ(ExecuteTextCommand(store, &command, &input, nullptr), kStatusBadArgument);
  // Shorter than the 20-byte header, so it is refused before the length field at byte 16 would be
  // read.
  CommandArg tooShort{kTypeEventBuffer, payload, 12, 12};
  EXPECT_EQ(ExecuteTextCommand(store, &command, &tooShort, nullptr), kStatusBadArgument);
  // Still 1: neither refused event was counted as received.
  EXPECT_EQ(store.values["EventCount"], 1u);
}

TEST(StandinCommands, ReturnAnInjectedStatusInsteadOfRunning) {
  MemoryStore store;
  // 0x4D2, or 1234, is not one of the library's own statuses, so it can only come from the
  // injection.
  store.commandFaults[kSetPrefMax] = 0x4D2;
  // 3000 is within range and would otherwise be stored.
  EXPECT_EQ(Set(store, kSetPrefMax, kTypePrefMax, 3000), 0x4D2u);
  EXPECT_TRUE(store.values.empty());
  // The call is counted before the fault is looked up.
  EXPECT_EQ(store.calls[kSetPrefMax], 1u);
}

// A slow service: the delayed command is counted, then answers as ever once the delay has
// passed; the others answer at once.
TEST(StandinCommands, ADelayedCommandAnswersAfterItsDelay) {
  MemoryStore store;
  store.values[kPrefMax] = 9412;
  store.commandDelays[kGetPrefMax] = 50;
  const auto start = std::chrono::steady_clock::now();
  uint32_t value = 0;
  EXPECT_EQ(Get(store, kGetPrefMax, kTypePrefMax, value), 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(value, 9412u);
  EXPECT_EQ(store.calls[kGetPrefMax], 1u);
  EXPECT_EQ(Set(store, kSetPrefMax, kTypePrefMax, 10000), 0u);
  EXPECT_EQ(store.values[kPrefMax], 10000u);
}

}  // namespace
}  // namespace nexa_standin
