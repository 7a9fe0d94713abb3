// The exported control functions' bodies: console lines on both streams and results, as a
// host sees them.
#include "exports/control_exports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "power/platform_commands.h"
#include "power/tests/fake_framework.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FakeFramework;

// Runs ControlExports against a fake framework and compares results, both console streams and the
// commands that reached the fake library. Table tests list an arrangement, a call and the expected
// outcome, and RunCases gives each row its own fake, so rows cannot affect one another. The other
// tests set up the fake by hand because they also look at state around the call: limits written,
// an event's bytes, how often the library was initialized. The session opens on the first call
// that needs it, not when ControlExports is built, so changes to the fake before that call still
// shape the opening.
const std::string kNoSessionErr =
    "NexaCore_Init() failed\nNEXA_Get_Session failed when call NexaCore_Init()\n";
// Standard error of a PL1 enable read that worked, hence the closing return=1; the row whose
// command fails expects the same text ending in return=0.
const std::string kTurboTraces =
    "GetPlatformPowerLimitEnable: cmd=execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_1, "
    "pl_enable=0\nGetPlatformPowerLimitEnable: return=1\n";

void Defaults(FakeFramework&) {}
// With no attributes the session cannot open, and the calls that need it then report
// kNoSessionErr.
void NoLibrary(FakeFramework& f) { f.system.attributes.clear(); }

// arrange is a plain function pointer, so only lambdas without captures fit it; call is a
// std::function because many rows capture a local variable to read into.
struct ExportCase {
  const char* name;
  void (*arrange)(FakeFramework&);
  std::function<int32_t(ControlExports&)> call;
  int32_t result;
  std::string out;
  std::string err;
};

// Arranges the fake before the exports see its session, and starts capturing last, so the compared
// text comes from the call alone. Both streams are compared whole: an additional line on either
// one fails the row.
void RunCases(const std::vector<ExportCase>& cases) {
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFramework fake;
    c.arrange(fake);
    ControlExports exports(fake.session);
    CapturedConsole console;
    EXPECT_EQ(c.call(exports), c.result);
    EXPECT_EQ(console.Out(), c.out);
    EXPECT_EQ(console.Err(), c.err);
  }
}

// Pins both edges of the accepted range: 2100 and 10000 pass, 2099 and 10001 are refused without a
// console line. Failure is -1 for this pair of exports, where the other exports return 1.
TEST(ControlExports, PrefMax) {
  uint32_t value = 0;
  RunCases({
      {"set 2099", Defaults, [](ControlExports& e) { return e.SetPrefMaxWrapper(2099); }, -1, "",
       ""},
      {"set 2100", Defaults, [](ControlExports& e) { return e.SetPrefMaxWrapper(2100); }, 0, "",
       ""},
      {"set 10000", Defaults, [](ControlExports& e) { return e.SetPrefMaxWrapper(10000); }, 0, "",
       ""},
      {"set 10001", Defaults, [](ControlExports& e) { return e.SetPrefMaxWrapper(10001); }, -1, "",
       ""},
      {"get", Defaults, [&](ControlExports& e) { return e.GetPrefMaxWrapper(&value); }, 0, "", ""},
      {"get, null variable", Defaults,
       [](ControlExports& e) { return e.GetPrefMaxWrapper(nullptr); }, -1, "", ""},
      {"set, no library", NoLibrary, [](ControlExports& e) { return e.SetPrefMaxWrapper(5000); },
       -1, "", kNoSessionErr},
      {"get, no library", NoLibrary, [&](ControlExports& e) { return e.GetPrefMaxWrapper(&value); },
       -1, "", kNoSessionErr},
  });
}

// Messages name the limit as index + 1, so index 0 is PL1 and index -1 is PL0. The extreme indexes
// check that the sum is made in a type wider than int32_t: 2147483647 must print as PL2147483648,
// where a 32-bit sum would overflow. A refused index still gets its message and the result 1.
TEST(ControlExports, PowerLimits) {
  uint32_t value = 0;
  RunCases({
      {"get PL1", Defaults, [&](ControlExports& e) { return e.GetPowerLimit(0, &value); }, 0, "",
       ""},
      {"get PL3", Defaults, [&](ControlExports& e) { return e.GetPowerLimit(2, &value); }, 1,
       "Unable to read platform power PL3\n", ""},
      {"get PL1, no library", NoLibrary,
       [&](ControlExports& e) { return e.GetPowerLimit(0, &value); }, 1,
       "Unable to read platform power PL1\n", kNoSessionErr},
      {"set PL1 15000", Defaults, [](ControlExports& e) { return e.SetPowerLimit(0, 15000); }, 0,
       "Set platform power PL1 to 15000mW\n", ""},
      {"set PL2 115000", Defaults, [](ControlExports& e) { return e.SetPowerLimit(1, 115000); }, 0,
       "Set platform power PL2 to 115000mW\n", ""},
      {"set PL1 30001", Defaults, [](ControlExports& e) { return e.SetPowerLimit(0, 30001); }, 1,
       "Unable to set platform power PL1\n", ""},
      {"set index 2", Defaults, [](ControlExports& e) { return e.SetPowerLimit(2, 1000); }, 1,
       "Unable to set platform power PL3\n", ""},
      {"set index -1", Defaults, [](ControlExports& e) { return e.SetPowerLimit(-1, 1000); }, 1,
       "Unable to set platform power PL0\n", ""},
      {"get the largest index", Defaults,
       [&](ControlExports& e) {
         return e.GetPowerLimit(std::numeric_limits<int32_t>::max(), &value);
       },
       1, "Unable to read platform power PL2147483648\n", ""},
      {"set the largest index", Defaults,
       [](ControlExports& e) { return e.SetPowerLimit(std::numeric_limits<int32_t>::max(), 1000); },
       1, "Unable to set platform power PL2147483648\n", ""},
      {"set the smallest index", Defaults,
       [](ControlExports& e) { return e.SetPowerLimit(std::numeric_limits<int32_t>::min(), 1000); },
       1, "Unable to set platform power PL-2147483647\n", ""},
  });
}

// The call is echoed with its arguments before they are checked, so refused calls print that line
// too. Index 2 and a null variable leave standard error empty, while a failing command leaves its
// trace there: the first two are refused before the read is traced. The value 4294967295 checks
// that the flag is printed as unsigned.
TEST(ControlExports, TurboEnables) {
  RunCases({
      {"get PL1 enable", [](FakeFramework& f) { f.library.pl1Enable = 1; },
       [](ControlExports& e) {
         uint32_t flag = 0;
         return e.GetTurboEnable(0, &flag);
       },
       0, "GetTurboEnable(0)\nGetTurboEnable() OK, return value=1\n", kTurboTraces},
      {"get index 2", Defaults,
       [](ControlExports& e) {
         uint32_t flag = 0;
         return e.GetTurboEnable(2, &flag);
       },
       1, "GetTurboEnable(2)\nError: GetTurboEnable() unable to GetTurboEnable()\n", ""},
      {"get, command fails",
       [](FakeFramework& f) { f.library.commandStatus[kCmdGetPl1Enable] = 3; },
       [](ControlExports& e) {
         uint32_t flag = 0;
         return e.GetTurboEnable(0, &flag);
       },
       1, "GetTurboEnable(0)\nError: GetTurboEnable() unable to GetTurboEnable()\n",
       "GetPlatformPowerLimitEnable: cmd=execute-primitive TCPU GET_RAPL_POWER_LIMIT_ENABLE_1, "
       "pl_enable=0\nGetPlatformPowerLimitEnable: return=0\n"},
      {"get, null variable", Defaults,
       [](ControlExports& e) { return e.GetTurboEnable(0, nullptr); }, 1,
       "GetTurboEnable(0)\nError: GetTurboEnable() unable to GetTurboEnable()\n", ""},
      {"set PL2 0", Defaults, [](ControlExports& e) { return e.SetTurboEnable(1, 0); }, 0,
       "SetTurboEnable(1,0)\n", ""},
      {"set index -1", Defaults,
       [](ControlExports& e) { return e.SetTurboEnable(-1, 4294967295u); }, 1,
       "SetTurboEnable(-1,4294967295)\nError: SetTurboEnable() unable to SetTurboEnable()\n", ""},
  });
}

// Mode 1 depends on PL1 being readable and within PL2's range, so 20000 passes and 120000 fails.
// Mode 0 needs the PL2 value read while the session opens; when that read fails the opening fails
// with it, which is why that row also expects the session's lines on standard error. Mode 7
// succeeds.
TEST(ControlExports, SetTurboEnable2) {
  const std::string failed = "Error: SetTurboEnable2() unable to SetTurboEnable\n";
  RunCases({
      {"mode 1", [](FakeFramework& f) { f.library.pl1 = 20000; },
       [](ControlExports& e) { return e.SetTurboEnable2(1); }, 0, "SetTurboEnable2(PL2, 1)\n", ""},
      {"mode 1, PL1 above the PL2 range", [](FakeFramework& f) { f.library.pl1 = 120000; },
       [](ControlExports& e) { return e.SetTurboEnable2(1); }, 1,
       "SetTurboEnable2(PL2, 1)\n" + failed, ""},
      {"mode 1, PL1 unreadable", [](FakeFramework& f) { f.library.commandStatus[kCmdGetPl1] = 4; },
       [](ControlExports& e) { return e.SetTurboEnable2(1); }, 1,
       "SetTurboEnable2(PL2, 1)\n" + failed, ""},
      {"mode 0", Defaults, [](ControlExports& e) { return e.SetTurboEnable2(0); }, 0,
       "SetTurboEnable2(PL2, 0)\n", ""},
      {"mode 0, PL2 never read", [](FakeFramework& f) { f.library.commandStatus[kCmdGetPl2] = 4; },
       [](ControlExports& e) { return e.SetTurboEnable2(0); }, 1,
       "SetTurboEnable2(PL2, 0)\n" + failed,
       "GetPlatformPowerLimit(PL2) failed\nNEXA_Get_Session failed when call NexaCore_Init()\n"},
      {"mode 7", Defaults, [](ControlExports& e) { return e.SetTurboEnable2(7); }, 0,
       "SetTurboEnable2(PL2, 7)\n", ""},
  });
}

// The table above checks only results and text; these blocks check what reaches the library. Mode
// 1 copies PL1 into PL2, mode 0 restores the PL2 found at opening, and another mode writes
// nothing.
TEST(ControlExports, SetTurboEnable2WritesTheRightPl2) {
  {
    FakeFramework fake;
    ControlExports exports(fake.session);
    fake.library.pl1 = 20000;
    EXPECT_EQ(exports.SetTurboEnable2(1), 0);
    EXPECT_EQ(fake.library.pl2, 20000u);
  }
  {
    FakeFramework fake;
    ControlExports exports(fake.session);
    // Must come before the first export call, because opening the session is what records 64000 as
    // the value to restore. SetPowerLimit then opens it and moves PL2 to 90000, so a mode 0 that
    // did nothing would be noticed.
    fake.library.pl2 = 64000;
    ASSERT_EQ(exports.SetPowerLimit(1, 90000), 0);
    EXPECT_EQ(exports.SetTurboEnable2(0), 0);
    EXPECT_EQ(fake.library.pl2, 64000u) << "back to the PL2 read when the session opened";
  }
  {
    FakeFramework fake;
    ControlExports exports(fake.session);
    EXPECT_EQ(exports.SetTurboEnable2(7), 0);
    // Opening the session sends commands of its own, so the list is searched for writes instead of
    // being expected to be empty.
    for (const auto& command : fake.library.commands)
      EXPECT_EQ(command.text.find("SET_"), std::string::npos);
  }
}

// The index is checked first, so a refused one prints no lengths. The lengths come before the
// session is needed: they appear even when there is no library to send to. The event's 68 bytes
// are the 48 of payload and 20 in front of them.
TEST(ControlExports, TestSendOEMVar) {
  const std::string lengths = "totalLen(Event): 68\ndataLen(payload): 48\n";
  const std::string invalid = "TestSendOEMVar: index is invalid, index should be [1,5]\n";
  RunCases({
      {"index 0", Defaults, [](ControlExports& e) { return e.TestSendOEMVar(0, 1); }, 1, invalid,
       ""},
      {"index 6", Defaults, [](ControlExports& e) { return e.TestSendOEMVar(6, 1); }, 1, invalid,
       ""},
      {"index 5", Defaults, [](ControlExports& e) { return e.TestSendOEMVar(5, 77); }, 0, lengths,
       ""},
      {"send fails", [](FakeFramework& f) { f.library.commandStatus[kCmdSendEvent] = 2; },
       [](ControlExports& e) { return e.TestSendOEMVar(1, 77); }, 1,
       lengths + "TestSendOEMVar error\n", ""},
      {"no library", NoLibrary, [](ControlExports& e) { return e.TestSendOEMVar(1, 77); }, 1,
       lengths + "TestSendOEMVar error\n", kNoSessionErr},
  });
}

TEST(ControlExports, TestSendOEMVarSendsThePayloadAndInvalidIndexesOpenNothing) {
  {
    FakeFramework fake;
    ControlExports exports(fake.session);
    CapturedConsole console;
    ASSERT_EQ(exports.TestSendOEMVar(5, 0x01020304), 0);
    // The event is the last command, after those of the session's opening. The size is asserted
    // first because the next check steps 60 bytes into the buffer.
    const auto& sent = fake.library.commands.back();
    ASSERT_EQ(sent.inputBytes.size(), 68u);
    // The last 8 of the 68 bytes are the index and the value as 32-bit little-endian numbers: 5
    // becomes 5, 0, 0, 0 and 0x01020304 becomes 4, 3, 2, 1.
    EXPECT_EQ(std::vector<uint8_t>(sent.inputBytes.begin() + 60, sent.inputBytes.end()),
              (std::vector<uint8_t>{5, 0, 0, 0, 4, 3, 2, 1}));
  }
  {
    FakeFramework fake;
    ControlExports exports(fake.session);
    CapturedConsole console;
    EXPECT_EQ(exports.TestSendOEMVar(0, 1), 1);
    // Not even a library call is recorded, so the index is refused before the session is opened.
    EXPECT_TRUE(fake.library.calls.empty());
  }
}

// The framework client library raises from its command call, once the session is open: the
// export reports it on standard error, returns its failure, and works again afterwards.
TEST(ControlExports, AnExceptionFromTheFrameworkBecomesTheFailureResult) {
  uint32_t value = 0;
  // Each failure is the value that export also returns for ordinary errors. The arguments are ones
  // that succeed on a default fake, since the same call must return 0 once the fault is gone.
  const struct {
    const char* name;
    std::function<int32_t(ControlExports&)> call;
    int32_t failure;
  } kExports[] = {
      {"SetPrefMaxWrapper", [](ControlExports& e) { return e.SetPrefMaxWrapper(5000); }, -1},
      {"GetPrefMaxWrapper", [&](ControlExports& e) { return e.GetPrefMaxWrapper(&value); }, -1},
      {"GetPowerLimit", [&](ControlExports& e) { return e.GetPowerLimit(0, &value); }, 1},
      {"SetPowerLimit", [](ControlExports& e) { return e.SetPowerLimit(0, 15000); }, 1},
      {"GetTurboEnable", [&](ControlExports& e) { return e.GetTurboEnable(1, &value); }, 1},
      {"SetTurboEnable", [](ControlExports& e) { return e.SetTurboEnable(1, 1); }, 1},
      {"SetTurboEnable2", [](ControlExports& e) { return e.SetTurboEnable2(1); }, 1},
      {"TestSendOEMVar", [](ControlExports& e) { return e.TestSendOEMVar(2, 9); }, 1},
  };
  // An int is thrown as well because a handler for std::exception alone would let it through to
  // the host.
  const struct {
    const char* kind;
    std::function<void()> raise;
    std::string report;
  } kRaises[] = {
      {"standard", [] { throw std::runtime_error("pipe closed"); },
       ": a standard exception was caught, with message 'pipe closed'\n"},
      {"of no class", [] { throw 7; }, ": an exception of unknown kind was caught\n"},
  };
  for (const auto& e : kExports) {
    for (const auto& r : kRaises) {
      SCOPED_TRACE(std::string(e.name) + ", an exception " + r.kind);
      FakeFramework fake;
      ControlExports exports(fake.session);
      CapturedConsole console;
      // Opens the session first, so that the exception hits the export's own command and not the
      // opening, which has a test of its own.
      ASSERT_EQ(exports.GetPrefMaxWrapper(&value), 0) << "the session is open before the fault";
      fake.library.onCall = [&](const std::string& call) {
        // rfind with position 0 is a prefix test: only command calls raise, and other library
        // calls go through.
        if (call.rfind("Execute ", 0) == 0) r.raise();
      };
      EXPECT_EQ(e.call(exports), e.failure);
      const std::string err = console.Err();
      const std::string report = e.name + r.report;
      // Only the end of standard error is compared, since an export may write traces before the
      // exception. Without this check a shorter text would make the unsigned subtraction below
      // wrap, and substr would throw.
      ASSERT_GE(err.size(), report.size());
      EXPECT_EQ(err.substr(err.size() - report.size()), report);
      fake.library.onCall = nullptr;
      EXPECT_EQ(e.call(exports), 0) << "the export works again";
    }
  }
}

// Here the session is still closed when the exception comes. The next call must start over:
// Initialize is counted twice, the throwing call included, and Uninitialize once, for the attempt
// that broke off.
TEST(ControlExports, AnExceptionDuringTheSessionsBringUpBecomesTheFailureResult) {
  FakeFramework fake;
  ControlExports exports(fake.session);
  CapturedConsole console;
  fake.library.onCall = [](const std::string& call) {
    if (call == "Initialize") throw std::runtime_error("no service");
  };
  EXPECT_EQ(exports.SetPowerLimit(0, 15000), 1);
  EXPECT_EQ(console.Err(),
            "SetPowerLimit: a standard exception was caught, with message 'no service'\n");
  fake.library.onCall = nullptr;
  EXPECT_EQ(exports.SetPowerLimit(0, 15000), 0);
  EXPECT_EQ(fake.library.Count("Initialize"), 2);
  EXPECT_EQ(fake.library.Count("Uninitialize"), 1)
      << "the half-started library is taken down first";
}

TEST(ControlExports, OpenTheSessionOnceAcrossCalls) {
  FakeFramework fake;
  ControlExports exports(fake.session);
  CapturedConsole console;
  uint32_t value = 0;
  EXPECT_EQ(exports.SetPrefMaxWrapper(3000), 0);
  EXPECT_EQ(exports.GetPrefMaxWrapper(&value), 0);
  EXPECT_EQ(value, 3000u);
  EXPECT_EQ(exports.GetPowerLimit(1, &value), 0);
  EXPECT_EQ(fake.library.Count("CreateSession"), 1);
  // One PL2 read belongs to the session's opening and one to GetPowerLimit(1); a second opening
  // would raise the count.
  EXPECT_EQ(fake.library.Count(std::string("Execute ") + kCmdGetPl2), 2);
}

}  // namespace
}  // namespace gearbox
