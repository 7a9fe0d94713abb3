// The command wrappers: texts and argument records, range and index checks, traces.
#include "power/platform_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "power/nexa_session.h"
#include "power/tests/fake_framework.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FakeFramework;

// A fake framework whose library is loaded, with no session opened.
struct LoadedFramework : FakeFramework {
  // Init brings the library up without sending a command, so the recorded list is still empty when
  // a test makes its first call. EXPECT_EQ is used because ASSERT_EQ contains a return statement
  // that a constructor does not accept.
  LoadedFramework() { EXPECT_EQ(session.Init(), 0u); }
};

// Calls each wrapper once with session 5 and compares the record that reached the fake field by
// field. The wrappers differ in text, argument type and sizes, so one table covers them.
TEST(PlatformCommands, SendTheirTextsWithTheRightArgumentRecords) {
  uint32_t value = 0;
  const OemVarPayload payload = MakeOemVarPayload(2, 9);
  const struct {
    std::function<NexaStatus(const NexaInterface& nexa)> call;
    const char* text;
    // The count includes the terminating zero. The GET_RAPL_POWER_LIMIT_ENABLE_2 command, for
    // example, is 52 characters long with its prefix, and 53 bytes are sent.
    uint32_t bytesSent;
    uint32_t inputType;  // 0: no input
    // A written limit or flag takes 4 bytes; the event sends the whole 68-byte payload.
    uint32_t inputBytes;
    uint32_t outputType;  // 0: no output
  } kCases[] = {
      {[&](const NexaInterface& nexa) { return GetPlatformPrefMax(nexa, 5, &value); },
       kCmdGetPrefMax, 47, 0, 0, 29},
      {[&](const NexaInterface& nexa) { return SetPlatformPrefMax(nexa, 5, 5000); }, kCmdSetPrefMax,
       47, 29, 4, 0},
      {[&](const NexaInterface& nexa) { return GetPlatformPowerLimit(nexa, 5, 0, &value); },
       kCmdGetPl1, 46, 0, 0, 26},
      {[&](const NexaInterface& nexa) { return GetPlatformPowerLimit(nexa, 5, 1, &value); },
       kCmdGetPl2, 46, 0, 0, 26},
      {[&](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 5, 0, 15000); },
       kCmdSetPl1, 46, 26, 4, 0},
      {[&](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 5, 1, 90000); },
       kCmdSetPl2, 46, 26, 4, 0},
      {[&](const NexaInterface& nexa) { return GetPlatformPowerLimitEnable(nexa, 5, 0, &value); },
       kCmdGetPl1Enable, 53, 0, 0, 3},
      {[&](const NexaInterface& nexa) { return GetPlatformPowerLimitEnable(nexa, 5, 1, &value); },
       kCmdGetPl2Enable, 53, 0, 0, 3},
      {[&](const NexaInterface& nexa) { return SetPlatformPowerLimitEnable(nexa, 5, 0, 1); },
       kCmdSetPl1Enable, 53, 3, 4, 0},
      {[&](const NexaInterface& nexa) { return SetPlatformPowerLimitEnable(nexa, 5, 1, 0); },
       kCmdSetPl2Enable, 53, 3, 4, 0},
      {[&](const NexaInterface& nexa) { return SendPlatformEvent(nexa, 5, &payload); },
       kCmdSendEvent, 30, 32, 68, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // A fresh fake for each row keeps earlier commands out of the list, so entry 0 belongs to this
    // row.
    LoadedFramework fake;
    // Reading a limit's enable flag prints a trace even on success; capturing it keeps it out of
    // the test output.
    CapturedConsole console;
    ASSERT_EQ(c.call(fake.session.Interface()), 0u);
    ASSERT_EQ(fake.library.commands.size(), 1u);
    const testing::RecordedCommand& sent = fake.library.commands[0];
    EXPECT_EQ(sent.session, 5);
    EXPECT_EQ(sent.commandType, 8u);
    EXPECT_EQ(sent.text, c.text);
    EXPECT_EQ(sent.commandSize, c.bytesSent);
    EXPECT_EQ(sent.commandLength, c.bytesSent);
    EXPECT_EQ(sent.hasInput, c.inputType != 0);
    if (sent.hasInput) {
      EXPECT_EQ(sent.inputType, c.inputType);
      EXPECT_EQ(sent.inputSize, c.inputBytes);
      EXPECT_EQ(sent.inputLength, c.inputBytes);
    }
    EXPECT_EQ(sent.hasOutput, c.outputType != 0);
    if (sent.hasOutput) {
      EXPECT_EQ(sent.outputType, c.outputType);
      // A read offers room for four bytes and passes a length of 0, whatever type it asks for.
      EXPECT_EQ(sent.outputSize, 4u);
      EXPECT_EQ(sent.outputLength, 0u);
    }
  }
}

// Tests both edges of each range: 2100 to 10000 for the pref max, 500 to 30000 for limit index 0
// and 250 to 115000 for index 1. A refused call has to return before anything is sent, so the fake
// sees one command for an expected 0 and none otherwise.
TEST(PlatformCommands, CheckRangesAndIndexesBeforeSending) {
  const struct {
    std::function<NexaStatus(const NexaInterface& nexa)> call;
    // 2301 stands for a value out of range, 1002 for a bad index and 2300 for a null pointer. The
    // index is checked before the value: index 2 with value 1, which lies below both ranges, gives
    // 1002 and not 2301.
    NexaStatus expected;
  } kCases[] = {
      {[](const NexaInterface& nexa) { return SetPlatformPrefMax(nexa, 1, 2099); }, 2301},
      {[](const NexaInterface& nexa) { return SetPlatformPrefMax(nexa, 1, 2100); }, 0},
      {[](const NexaInterface& nexa) { return SetPlatformPrefMax(nexa, 1, 10000); }, 0},
      {[](const NexaInterface& nexa) { return SetPlatformPrefMax(nexa, 1, 10001); }, 2301},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 0, 499); }, 2301},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 0, 500); }, 0},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 0, 30000); }, 0},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 0, 30001); }, 2301},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 1, 249); }, 2301},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 1, 250); }, 0},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 1, 115000); }, 0},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 1, 115001); }, 2301},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 2, 15000); }, 1002},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, -1, 15000); }, 1002},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimit(nexa, 1, 2, 1); }, 1002},
      {[](const NexaInterface& nexa) {
         // A real destination rules out the null-pointer status, so 1002 can come only from the
         // index.
         uint32_t v = 0;
         return GetPlatformPowerLimit(nexa, 1, 2, &v);
       },
       1002},
      {[](const NexaInterface& nexa) {
         uint32_t v = 0;
         return GetPlatformPowerLimitEnable(nexa, 1, -1, &v);
       },
       1002},
      {[](const NexaInterface& nexa) { return SetPlatformPowerLimitEnable(nexa, 1, 2, 1); }, 1002},
      {[](const NexaInterface& nexa) {
         // The enable flag has no range check: even the largest 32-bit value is accepted and a
         // command goes out.
         return SetPlatformPowerLimitEnable(nexa, 1, 0, 0xFFFFFFFF);
       },
       0},
      {[](const NexaInterface& nexa) { return GetPlatformPrefMax(nexa, 1, nullptr); }, 2300},
      {[](const NexaInterface& nexa) { return GetPlatformPowerLimit(nexa, 1, 0, nullptr); }, 2300},
      {[](const NexaInterface& nexa) { return GetPlatformPowerLimitEnable(nexa, 1, 0, nullptr); },
       2300},
      {[](const NexaInterface& nexa) { return SendPlatformEvent(nexa, 1, nullptr); }, 2300},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    LoadedFramework fake;
    CapturedConsole console;
    EXPECT_EQ(kCases[i].call(fake.session.Interface()), kCases[i].expected);
    EXPECT_EQ(fake.library.commands.size(), kCases[i].expected == 0 ? 1u : 0u);
  }
}

// Uses the plain FakeFramework because LoadedFramework would run Init. The calls that expect 1400
// have valid arguments, so that status can come only from the library not being loaded. The last
// call has a bad value and shows that the range check wins over the missing library.
TEST(PlatformCommands, WithoutTheLibraryEveryCommandIsNotAvailable) {
  FakeFramework fake;
  CapturedConsole console;
  const NexaInterface& nexa = fake.session.Interface();
  uint32_t value = 0;
  const OemVarPayload payload = MakeOemVarPayload(1, 1);
  EXPECT_EQ(GetPlatformPrefMax(nexa, 1, &value), 1400u);
  EXPECT_EQ(SetPlatformPrefMax(nexa, 1, 5000), 1400u);
  EXPECT_EQ(GetPlatformPowerLimit(nexa, 1, 1, &value), 1400u);
  EXPECT_EQ(SetPlatformPowerLimit(nexa, 1, 0, 5000), 1400u);
  EXPECT_EQ(GetPlatformPowerLimitEnable(nexa, 1, 0, &value), 1400u);
  EXPECT_EQ(SetPlatformPowerLimitEnable(nexa, 1, 1, 1), 1400u);
  EXPECT_EQ(SendPlatformEvent(nexa, 1, &payload), 1400u);
  // The checks still come first.
  EXPECT_EQ(SetPlatformPrefMax(nexa, 1, 1), 2301u);
}

TEST(PlatformCommands, CarryValuesBothWays) {
  LoadedFramework fake;
  fake.library.prefMax = 7345;
  const NexaInterface& nexa = fake.session.Interface();
  uint32_t value = 0;
  EXPECT_EQ(GetPlatformPrefMax(nexa, 1, &value), 0u);
  EXPECT_EQ(value, 7345u);
  // 100000 is valid for index 1 but above the 30000 allowed for index 0, so a wrapper that mixed
  // up the two limits would fail here with 2301.
  EXPECT_EQ(SetPlatformPowerLimit(nexa, 1, 1, 100000), 0u);
  EXPECT_EQ(fake.library.pl2, 100000u);
}

// The wrapper prints the caller's value before the command and again after it, so a failed read
// still leaves two lines.
TEST(GetPlatformPowerLimitEnable, TracesBeforeAndAfterEvenWhenTheCommandFails) {
  for (uint32_t status : {0u, 31u}) {
    SCOPED_TRACE(status);
    LoadedFramework fake;
    fake.library.pl2Enable = 1;
    fake.library.commandStatus[kCmdGetPl2Enable] = status;
    CapturedConsole console;
    // 6 differs from the fake's flag of 1, which tells the two outcomes apart: success prints 6
    // and then 1, while status 31 leaves the variable alone and prints 6 twice.
    uint32_t flag = 6;
    EXPECT_EQ(GetPlatformPowerLimitEnable(fake.session.Interface(), 1, 1, &flag), status);
    const std::string after = status == 0 ? "1" : "6";
    EXPECT_EQ(
        console.Err(),
        "GetPlatformPowerLimitEnable: cmd=execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_2, "
        "pl_enable=6\nGetPlatformPowerLimitEnable: return=" +
            after + "\n");
    // The trace belongs on standard error alone; standard output has to stay empty.
    EXPECT_EQ(console.Out(), "");
  }
}

}  // namespace
}  // namespace gearbox
