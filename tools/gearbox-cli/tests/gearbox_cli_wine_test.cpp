// gearbox.dll's exports as a host application sees them: gearbox-cli runs each one
// against the nexacore.dll stand-in (or without any library) and the console lines on
// both streams, the exit status and the platform state are compared.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "installed_standin.h"
#include "registry_store.h"
#include "replay_data.h"
#include "win32/system_error_text.h"

namespace {

using nexa_standin::InstalledStandin;
using nexa_standin::RegistryStore;

const std::string kNoSession =
    "NexaCore_Init() failed\nNEXA_Get_Session failed when call NexaCore_Init()\n";
// -1 as a Windows exit code (a Linux shell shows it as 255).
constexpr uint32_t kMinusOne = 0xFFFFFFFFu;
// Printed before the event is sent, so a failed send shows these lines too, while an index outside
// 1 to 5 is refused before them. The total of 68 is also the size of the event found in the store.
const std::string kLengths = "totalLen(Event): 68\ndataLen(payload): 48\n";
// gearbox-cli's own line after gearbox.dll's when an export fails.
std::string Said(const std::string& line) { return "gearbox-cli: " + line + "\n"; }
// Spelled out here again, so the text is checked from the finished program without relying on the
// code that builds it.
const std::string kPlatformFailed = ", so the platform or its framework session failed";

// The program's path is quoted because its folder may contain spaces. The arguments are appended
// as they stand, so a caller quotes its own paths, and an empty text runs the program with no
// arguments.
wine_testing::ChildResult Cli(const std::string& arguments) {
  return wine_testing::RunChild("\"" + wine_testing::ProgramFolder() + "gearbox-cli.exe\" " +
                                arguments);
}

// One run of the child: what the platform holds beforehand, what the program must print and
// return, and what the platform must hold afterwards.
struct CliCase {
  const char* arguments;
  // Called without a test for null, so it must hold a function; rows with nothing to prepare pass
  // Nothing. An empty std::function would throw when called.
  std::function<void(RegistryStore&)> arrange;
  // Windows exit codes are unsigned, so a returned -1 is expected as kMinusOne.
  uint32_t exitCode;
  std::string out;
  std::string err;
  // May be null when the output says enough.
  std::function<void(RegistryStore&)> check;
};

// Stands in the arrange column for rows that run on the store as it is.
void Nothing(RegistryStore&) {}

void RunCases(bool installed, const std::vector<CliCase>& cases) {
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Made anew for every row, as the rows rely on an untouched store: right after "prefmax set
    // 2100" the row for 20000 expects PrefMax to read as never written.
    InstalledStandin standin(installed);
    ASSERT_TRUE(standin.ok());
    RegistryStore store;
    // Must come before the child starts, since the child reads these values and meets these faults
    // during its run.
    c.arrange(store);
    const wine_testing::ChildResult result = Cli(c.arguments);
    // A child that never started has no output or exit code worth comparing, so its start error is
    // shown instead.
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    if (c.check) c.check(store);
  }
}

// Covers both sides of the limits. A value outside its range must fail without reaching the
// platform, and one inside it must be found in the store afterwards. The second argument of Value
// is what an unwritten entry reads as, so 0 in a "never written" check means that no set got
// through.
TEST(GearboxCli, PrefMaxAndPowerLimitsAgainstTheStandin) {
  RunCases(
      true,
      {
          {"prefmax get", Nothing, 0, "PrefMax: 10000\n", "", nullptr},
          {"prefmax set 2099", Nothing, kMinusOne, "",
           Said("gearbox.dll refused PrefMax 2099 (SetPrefMaxWrapper returned -1): PrefMax is "
                "2100 to 10000"),
           [](RegistryStore& s) {
             // Counts the set command as well as trusting the message: no call at all shows that
             // 2099 was turned away before the platform was asked.
             EXPECT_EQ(s.Calls("execute-primitive TCPU SET_PERF_PREFERENCE_MAX"), 0u);
           }},
          {"prefmax set 2100", Nothing, 0, "", "",
           [](RegistryStore& s) { EXPECT_EQ(s.Value("PrefMax", 0), 2100u); }},
          {"prefmax set 20000", Nothing, kMinusOne, "",
           Said("gearbox.dll refused PrefMax 20000 (SetPrefMaxWrapper returned -1): PrefMax is "
                "2100 to 10000"),
           [](RegistryStore& s) { EXPECT_EQ(s.Value("PrefMax", 0), 0u) << "never written"; }},
          {"PrefMax SET 3000", Nothing, 0, "", "",
           [](RegistryStore& s) { EXPECT_EQ(s.Value("PrefMax", 0), 3000u); }},
          {"pl get 0", [](RegistryStore& s) { s.SetValue("PL1", 17000); }, 0, "PL1: 17000 mW\n", "",
           nullptr},
          {"pl get 2", Nothing, 1, "Unable to read platform power PL3\n",
           Said("gearbox.dll refused power limit index 2 (GetPowerLimit returned 1): IDX is 0 "
                "(PL1) or 1 (PL2)"),
           nullptr},
          {"pl set 1 90000", Nothing, 0, "Set platform power PL2 to 90000mW\n", "",
           [](RegistryStore& s) { EXPECT_EQ(s.Value("PL2", 0), 90000u); }},
          {"pl set 0 30001", Nothing, 1, "Unable to set platform power PL1\n",
           Said("gearbox.dll refused PL1 30001 mW (SetPowerLimit returned 1): PL1 is 500 to "
                "30000 mW"),
           [](RegistryStore& s) { EXPECT_EQ(s.Value("PL1", 0), 0u) << "never written"; }},
          {"pl set 1 249", Nothing, 1, "Unable to set platform power PL2\n",
           Said("gearbox.dll refused PL2 249 mW (SetPowerLimit returned 1): PL2 is 250 to "
                "115000 mW"),
           [](RegistryStore& s) { EXPECT_EQ(s.Value("PL2", 0), 0u) << "never written"; }},
          {"pl set 2 1000", Nothing, 1, "Unable to set platform power PL3\n",
           Said("gearbox.dll refused power limit index 2 (SetPowerLimit returned 1): IDX is 0 "
                "(PL1) or 1 (PL2)"),
           nullptr},
          {"pl set 0 20000",
           [](RegistryStore& s) {
             // Makes just this platform command fail. As 20000 mW is within PL1's range, the
             // expected line must blame the platform and not the value.
             s.SetCommandFault("execute-primitive TCPU SET_RAPL_POWER_LIMIT_1", 8);
           },
           1, "Unable to set platform power PL1\n",
           Said("gearbox.dll could not set PL1 to 20000 mW (SetPowerLimit returned 1): 20000 mW "
                "is within 500 to 30000 mW" +
                kPlatformFailed),
           nullptr},
          {"pl get 1",
           [](RegistryStore& s) {
             // The fault is on the read of PL2, so gearbox.dll adds lines of its own on standard
             // error, and gearbox-cli's line follows them.
             s.SetCommandFault("execute-primitive TCPU GET_RAPL_POWER_LIMIT_2", 8);
           },
           1, "Unable to read platform power PL2\n",
           "GetPlatformPowerLimit(PL2) failed\nNEXA_Get_Session failed when call "
           "NexaCore_Init()\n" +
               Said("gearbox.dll could not read PL2 (GetPowerLimit returned 1)"),
           nullptr},
      });
}

// The get that succeeds also writes its trace to standard error, so that stream is not empty even
// with exit code 0. Indexes 2 and -1 are refused with no such trace. PL2Enable is set to 0
// beforehand to show that the stored flag is what gets printed, and the check of PL1Enable falls
// back to 1 so that a flag never written cannot pass for the expected 0.
TEST(GearboxCli, TurboEnablesAgainstTheStandin) {
  RunCases(true, {
                     {"turbo get 1", [](RegistryStore& s) { s.SetValue("PL2Enable", 0); }, 0,
                      "GetTurboEnable(1)\nGetTurboEnable() OK, return value=0\nPL2 enable: 0\n",
                      "GetPlatformPowerLimitEnable: cmd=execute-primitive TCPU "
                      "GET_RAPL_POWER_LIMIT_ENABLE_2, pl_enable=0\n"
                      "GetPlatformPowerLimitEnable: return=0\n",
                      nullptr},
                     {"turbo get 2", Nothing, 1,
                      "GetTurboEnable(2)\nError: GetTurboEnable() unable to GetTurboEnable()\n",
                      Said("gearbox.dll refused power limit index 2 (GetTurboEnable returned 1): "
                           "IDX is 0 (PL1) or 1 (PL2)"),
                      nullptr},
                     {"turbo set 0 0", Nothing, 0, "SetTurboEnable(0,0)\n", "",
                      [](RegistryStore& s) { EXPECT_EQ(s.Value("PL1Enable", 1), 0u); }},
                     {"turbo set -1 1", Nothing, 1,
                      "SetTurboEnable(-1,1)\nError: SetTurboEnable() unable to SetTurboEnable()\n",
                      Said("gearbox.dll refused power limit index -1 (SetTurboEnable returned 1): "
                           "IDX is 0 (PL1) or 1 (PL2)"),
                      nullptr},
                 });
}

// Mode 1 copies PL1 into PL2 and is bound by PL2's range: 25000 is copied, while 120000 exceeds
// 115000 and leaves PL2 unwritten. Mode 0 puts back the PL2 found when the session started. Mode 7
// does neither and still succeeds.
TEST(GearboxCli, SetTurboEnable2AgainstTheStandin) {
  // Follows the call's echo on standard output; gearbox-cli's explanation goes to standard error.
  const std::string failed = "Error: SetTurboEnable2() unable to SetTurboEnable\n";
  RunCases(true,
           {
               {"turbo2 1", [](RegistryStore& s) { s.SetValue("PL1", 25000); }, 0,
                "SetTurboEnable2(PL2, 1)\n", "",
                [](RegistryStore& s) { EXPECT_EQ(s.Value("PL2", 0), 25000u); }},
               {"turbo2 1", [](RegistryStore& s) { s.SetValue("PL1", 120000); }, 1,
                "SetTurboEnable2(PL2, 1)\n" + failed,
                Said("gearbox.dll could not set PL2 to PL1 (SetTurboEnable2 returned 1): PL2 is "
                     "250 to 115000 mW"),
                [](RegistryStore& s) { EXPECT_EQ(s.Value("PL2", 0), 0u) << "never written"; }},
               {"turbo2 0", [](RegistryStore& s) { s.SetValue("PL2", 70000); }, 0,
                "SetTurboEnable2(PL2, 0)\n", "",
                [](RegistryStore& s) {
                  // The session starts with PL2 at 70000, so putting it back does not change the
                  // value; only the count of set commands shows that the write took place.
                  EXPECT_EQ(s.Calls("execute-primitive TCPU SET_RAPL_POWER_LIMIT_2"), 1u);
                }},
               {"turbo2 7", Nothing, 0, "SetTurboEnable2(PL2, 7)\n", "",
                [](RegistryStore& s) {
                  // An unchanged value would not prove that nothing was sent, so the calls are
                  // counted here too.
                  EXPECT_EQ(s.Calls("execute-primitive TCPU SET_RAPL_POWER_LIMIT_2"), 0u);
                }},
           });
}

// The index is checked first: for 0 no session is even created, and neither 0 nor 6 prints the
// length lines. A failed send comes later, after the lengths, and ends with gearbox.dll's error
// line on standard output.
TEST(GearboxCli, TestSendOEMVarAgainstTheStandin) {
  RunCases(
      true,
      {
          {"oemvar 5 77", Nothing, 0, kLengths, "",
           [](RegistryStore& s) {
             const std::vector<uint8_t> event = s.Bytes("LastEvent");
             // Must be fatal: begin() + 60 on a shorter event would point past its end.
             ASSERT_EQ(event.size(), 68u);
             // The last 8 bytes are the index and the value as 32-bit numbers, lowest byte first:
             // 5 becomes 5, 0, 0, 0 and 77 becomes 77, 0, 0, 0.
             EXPECT_EQ(std::vector<uint8_t>(event.begin() + 60, event.end()),
                       (std::vector<uint8_t>{5, 0, 0, 0, 77, 0, 0, 0}));
           }},
          {"oemvar 0 1", Nothing, 1, "TestSendOEMVar: index is invalid, index should be [1,5]\n",
           Said("gearbox.dll refused variable index 0 (TestSendOEMVar returned 1): IDX is 1 to 5"),
           [](RegistryStore& s) { EXPECT_EQ(s.Calls("CreateSession"), 0u); }},
          {"oemvar 6 1", Nothing, 1, "TestSendOEMVar: index is invalid, index should be [1,5]\n",
           Said("gearbox.dll refused variable index 6 (TestSendOEMVar returned 1): IDX is 1 to 5"),
           nullptr},
          {"oemvar 2 1",
           [](RegistryStore& s) { s.SetCommandFault("Send-Event QDLX APP_BROADCAST", 3); }, 1,
           kLengths + "TestSendOEMVar error\n",
           Said("gearbox.dll could not send the event for variable 2 (TestSendOEMVar returned 1)"),
           nullptr},
      });
}

// The indexes and values are all ones gearbox.dll would accept, so each failure comes from the
// absent library and not from a range check. kNoSession opens standard error in every row; turbo
// get adds its trace after it, and gearbox-cli's line closes the stream.
TEST(GearboxCli, EveryExportFailsWithoutTheLibrary) {
  RunCases(
      false,
      {
          {"prefmax get", Nothing, kMinusOne, "",
           kNoSession + Said("gearbox.dll could not read PrefMax (GetPrefMaxWrapper returned -1)"),
           nullptr},
          {"prefmax set 5000", Nothing, kMinusOne, "",
           kNoSession + Said("gearbox.dll could not set PrefMax to 5000 (SetPrefMaxWrapper "
                             "returned -1): 5000 is within 2100 to 10000" +
                             kPlatformFailed),
           nullptr},
          {"pl get 0", Nothing, 1, "Unable to read platform power PL1\n",
           kNoSession + Said("gearbox.dll could not read PL1 (GetPowerLimit returned 1)"), nullptr},
          {"pl set 1 5000", Nothing, 1, "Unable to set platform power PL2\n",
           kNoSession + Said("gearbox.dll could not set PL2 to 5000 mW (SetPowerLimit returned 1): "
                             "5000 mW is within 250 to 115000 mW" +
                             kPlatformFailed),
           nullptr},
          {"turbo get 0", Nothing, 1,
           "GetTurboEnable(0)\nError: GetTurboEnable() unable to GetTurboEnable()\n",
           kNoSession +
               "GetPlatformPowerLimitEnable: cmd=execute-primitive TCPU "
               "GET_RAPL_POWER_LIMIT_ENABLE_1, pl_enable=0\n"
               "GetPlatformPowerLimitEnable: return=0\n" +
               Said("gearbox.dll could not read the PL1 enable flag (GetTurboEnable returned 1)"),
           nullptr},
          {"turbo set 1 1", Nothing, 1,
           "SetTurboEnable(1,1)\nError: SetTurboEnable() unable to SetTurboEnable()\n",
           kNoSession + Said("gearbox.dll could not set the PL2 enable flag to 1 (SetTurboEnable "
                             "returned 1)"),
           nullptr},
          {"turbo2 1", Nothing, 1,
           "SetTurboEnable2(PL2, 1)\nError: SetTurboEnable2() unable to SetTurboEnable\n",
           kNoSession + Said("gearbox.dll could not set PL2 to PL1 (SetTurboEnable2 returned 1): "
                             "PL2 is 250 to 115000 mW"),
           nullptr},
          {"turbo2 0", Nothing, 1,
           "SetTurboEnable2(PL2, 0)\nError: SetTurboEnable2() unable to SetTurboEnable\n",
           kNoSession + Said("gearbox.dll could not put PL2 back to its value at the session's "
                             "start (SetTurboEnable2 returned 1): PL2 is 250 to 115000 mW"),
           nullptr},
          {"oemvar 1 1", Nothing, 1, kLengths + "TestSendOEMVar error\n",
           kNoSession + Said("gearbox.dll could not send the event for variable 1 (TestSendOEMVar "
                             "returned 1)"),
           nullptr},
      });
}

// Without a console (standard output is a pipe here) a session stops at its console step,
// after its name checks and its configuration.
TEST(GearboxCli, TuneChecksTheTargetNameAndNeedsAConsole) {
  // Expected when the name check fails. The check minds letter case, so game.EXE is refused
  // although the command word itself may be written TUNE.
  const std::string invalid =
      "Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n";
  // The configuration's line comes before the console error, so this text also shows that the name
  // was accepted and that the session got as far as reading its default file.
  const std::string noConsole =
      "Parse default json <pnp_conf.json> as config file...\n\nFailed to initialize console.\n";
  // GetTempPathA returns a path ending in a backslash, so the folder name is appended without a
  // separator.
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::string folder =
      std::string(temp) + "gearbox-tune-" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);
  {
    // Lives in a block of its own so that the file is flushed and closed before the first child
    // reads it.
    std::ofstream config(folder + "\\pnp_conf.json");
    // A JSON array holding one configuration object; the session finds it under its default name,
    // pnp_conf.json.
    config << R"([{"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85,
      "D3D_usage_CPU_bound_indicator": 70, "kSleepTime": 100, "process_name": "a.b.exe",
      "kWindowSize": 200.0, "GPUTelemetryPeriod": 100, "Model": "osprey"}])";
  }
  const struct {
    std::string arguments;
    std::string out;
  } kCases[] = {
      {"tune \"\"", "Input process name is null\n"},
      {"TUNE game", invalid},
      {"tune game.EXE", invalid},
      {"tune game", invalid},
      {"tune a.b.exe 1", noConsole},
      {"tune exe", noConsole},
      // Texts of more than 15 characters, in blocks of ucrtbase.dll's heap; from 4096 bytes
      // on, over-allocated and aligned.
      {"tune a-target-with-a-long-name.exe 1", noConsole},
      {"tune a-target-with-a-long-name.exe a-switch-of-more-than-15", noConsole},
      {"tune " + std::string(4200, 'n') + ".exe 1", noConsole},
      {"tune " + std::string(4200, 'n') + ".EXE 1", invalid},
  };
  for (const auto& c : kCases) {
    // Cut to 80 characters because two rows carry names of more than 4200.
    SCOPED_TRACE(c.arguments.substr(0, 80));
    InstalledStandin standin;
    // The folder is handed over because the configuration lies there and the session looks for it
    // by its bare name.
    const wine_testing::ChildResult result = wine_testing::RunChild(
        "\"" + wine_testing::ProgramFolder() + "gearbox-cli.exe\" " + c.arguments, folder);
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    // Every row ends in -1, whether the name or the console stopped it, so only the text on
    // standard output tells the two apart.
    EXPECT_EQ(result.exitCode, kMinusOne);
    EXPECT_EQ(result.out, c.out);
    // gearbox-cli's own line only: gearbox would say before it that a block of
    // ucrtbase.dll's heap was not one it could free.
    const size_t name = c.arguments.find(' ') + 1;
    // Takes the text between the first two spaces: in "tune a.b.exe 1" name is 5 and the next
    // space is at 12, which gives the 7 characters of a.b.exe. Without a second space find returns
    // npos, and substr cuts the huge count down to the end of the text. A target containing a
    // space would be cut short here, so the table has none.
    std::string target = c.arguments.substr(name, c.arguments.find(' ', name) - name);
    // The two quotes are only the command line's spelling of an empty argument. The child sees an
    // empty name, and its message then leaves out the "of" part.
    if (target == "\"\"") target.clear();
    EXPECT_EQ(result.err, Said("the tuning session" + (target.empty() ? "" : " of " + target) +
                               " did not start or ended in a fault (AutoPnPTuning returned -1)"));
  }
  ::DeleteFileA((folder + "\\pnp_conf.json").c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST(GearboxCli, RefusesBadArgumentsWithUsage) {
  const struct {
    const char* arguments;
    const char* error;
  } kCases[] = {
      {"prefmax set lots", "VALUE must be a whole number: lots"},
      {"prefmax set", "prefmax set needs a value"},
      {"pl set 0", "pl set needs an index and a value"},
      {"pl get", "pl get needs an index"},
      {"prefmax", "prefmax needs get or set"},
      {"prefmax get 1", "too many arguments for prefmax get: 1"},
      {"tune", "tune needs a process name"},
      {"lumora", "unknown command: lumora"},
      {"", "no command given"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const wine_testing::ChildResult result = Cli(c.arguments);
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    // The code the usage text gives for a bad command line, distinct from the 1 and -1 of failing
    // exports.
    EXPECT_EQ(result.exitCode, 64u);
    EXPECT_EQ(result.out, "");
    // rfind with position 0 can only match at the start, so this asks whether the output begins
    // with the error and the first usage line; the rest of the usage text is left open.
    EXPECT_EQ(result.err.rfind(
                  std::string("gearbox-cli: ") + c.error + "\nusage: gearbox-cli COMMAND\n", 0),
              0u)
        << result.err;
  }
}

// Help that was asked for is a success: the usage goes to standard output with exit code 0,
// whereas after a bad command line it goes to standard error with 64.
TEST(GearboxCli, EveryHelpSwitchPrintsTheUsageOnStandardOutput) {
  for (const char* help : {"--help", "-h", "/?", "--HELP", "-H", "help"}) {
    SCOPED_TRACE(help);
    const wine_testing::ChildResult result = Cli(help);
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    EXPECT_EQ(result.exitCode, 0u);
    // A match at position 0 means nothing is printed before the usage.
    EXPECT_EQ(result.out.rfind("usage: gearbox-cli COMMAND\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("--help, -h, /?"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

// A copy of gearbox-cli.exe in a folder of its own: without gearbox.dll beside it, and then
// with a DLL in its place that exports none of gearbox's functions. Each is said with the
// system's code and text, and exits with 69.
TEST(GearboxCli, ALibraryOrExportThatCannotBeFoundIsNamedWithTheSystemsText) {
  // Holds the system's temporary path, which already ends in a backslash.
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  // Named differently from the other tests' folders and marked with the process id, so a
  // gearbox.dll put here cannot be picked up by another test.
  const std::string folder =
      std::string(temp) + "gearbox-missing-" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // The program is copied because the original's folder holds the real gearbox.dll, which would
  // otherwise be found beside it.
  const std::string cli = folder + "\\gearbox-cli.exe";
  // Absent during the first run; created only for the second.
  const std::string impostor = folder + "\\gearbox.dll";
  // FALSE lets the copy replace a file left by an earlier run. A failed copy ends the test, as
  // there would be nothing to start.
  ASSERT_TRUE(
      ::CopyFileA((wine_testing::ProgramFolder() + "gearbox-cli.exe").c_str(), cli.c_str(), FALSE));

  // The arguments are valid, so the program gets past parsing and fails only when it loads the
  // library.
  wine_testing::ChildResult result = wine_testing::RunChild("\"" + cli + "\" prefmax get", folder);
  ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
  EXPECT_EQ(result.exitCode, 69u);
  EXPECT_EQ(result.out, "");
  // The expected text is asked from the system on the spot, so the comparison holds whatever
  // wording the system uses for the code.
  EXPECT_EQ(result.err, "gearbox-cli: cannot load gearbox.dll: " +
                            tool_text::win32::SystemError(ERROR_MOD_NOT_FOUND) + "\n");

  // Any loadable library without gearbox's exports serves: loading now succeeds, and the failure
  // moves on to the lookup of the function.
  ASSERT_TRUE(::CopyFileA((wine_testing::ProgramFolder() + "FramewatchAPI.dll").c_str(),
                          impostor.c_str(), FALSE));
  // Uses another command than the first run, and the message must name the export that this
  // command needs, GetPowerLimit.
  result = wine_testing::RunChild("\"" + cli + "\" pl get 0", folder);
  ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
  EXPECT_EQ(result.exitCode, 69u);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "gearbox-cli: gearbox.dll does not export GetPowerLimit: " +
                            tool_text::win32::SystemError(ERROR_PROC_NOT_FOUND) + "\n");

  ::DeleteFileA(impostor.c_str());
  ::DeleteFileA(cli.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

// The replay of the kept log of a real session, by a copy of gearbox-cli.exe in a folder
// without gearbox.dll: the replay needs no library. The same log cut short is replayed up
// to its last whole row; an endless file is refused at its first line.
TEST(GearboxCli, ReplaysARealSessionsLogWithoutGearbox) {
  // Filled by GetTempPathA with its closing backslash, so the folder name follows directly.
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "gearbox-replay-" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // Only the program is copied into the folder. A replay that tried to load gearbox.dll would end
  // with 69 instead of the codes expected below.
  const std::string cli = folder + "\\gearbox-cli.exe";
  ASSERT_TRUE(
      ::CopyFileA((wine_testing::ProgramFolder() + "gearbox-cli.exe").c_str(), cli.c_str(), FALSE));
  const std::string cut = folder + "\\cut.csv";
  {
    // Opened in binary so that the line ends reach the copy unchanged; a translated copy would no
    // longer be the same log.
    std::ifstream log(std::string(GEARBOX_CLI_REPLAY_DATA) + "\\" + gearbox_cli::kRealLog,
                      std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Guards the subtraction below: size() is unsigned, so on an empty text, as after a failed
    // open, size() - 10 would wrap round.
    ASSERT_GT(text.size(), 100u);
    // Dropping the last 10 characters takes the final line end and part of the last row with it,
    // so 277 of the 278 samples remain. The unnamed stream closes at the end of this statement,
    // before the child opens the file.
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() - 10);
  }
  const std::string data = std::string(GEARBOX_CLI_REPLAY_DATA) + "\\";
  const std::string log = data + gearbox_cli::kRealLog;
  // Never created, so the open fails with error 2.
  const std::string missing = folder + "\\missing.csv";
  // Linux's endless file, through Wine's drive Z:.
  const std::string zeros = "Z:\\dev\\zero";
  const struct {
    std::string arguments;
    uint32_t exitCode;
    // The newlines on both sides make this match the whole line, so a longer number ending in the
    // same digits cannot pass.
    const char* samples;  // the samples line of the report, null for none
    std::string outPart;
    std::string err;
  } kCases[] = {
      {"\"" + log + "\" \"" + data + gearbox_cli::kRealConfig + "\"", 0, "\nsamples: 278\n",
       "\ndecisions that differ: 0\nfirst difference: none\nfinal PrefMax: replayed 10000, "
       "recorded 10000\n",
       ""},
      {"\"" + log + "\" \"" + data + gearbox_cli::kOspreyConfig + "\"", 0, "\nsamples: 278\n",
       "\nfirst difference: sample 1 (line 2)\nfinal PrefMax: replayed 10000, recorded 10000\n",
       ""},
      {"\"" + cut + "\" \"" + data + gearbox_cli::kRealConfig + "\"", 0, "\nsamples: 277\n",
       "\ndecisions that differ: 0\nfirst difference: none\n",
       "gearbox-cli: replay: " + cut +
           ":279: the last row has no line end (a log cut short?) and is left out\n"},
      {"\"" + missing + "\" \"" + data + gearbox_cli::kRealConfig + "\"", 66, nullptr, "",
       "gearbox-cli: replay: cannot read " + missing + ": error 2 (No such file or directory)\n"},
      {zeros + " \"" + data + gearbox_cli::kRealConfig + "\"", 65, nullptr, "",
       "gearbox-cli: replay: " + zeros +
           ":1: foreign CSV, not a tuning log: the first line is longer than 1024 characters; a "
           "tuning log begins with its header line\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const wine_testing::ChildResult result =
        wine_testing::RunChild("\"" + cli + "\" replay " + c.arguments, folder);
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
    // A refused log must leave standard output empty, so the open-loop caveat may not be printed
    // before the log has been accepted.
    if (c.samples == nullptr) {
      EXPECT_EQ(result.out, "");
    } else {
      // The caveat must be the very first thing printed, ahead of the samples and the summary.
      EXPECT_EQ(result.out.rfind(
                    "open loop: the recorded GPU utilisation is replayed through the controller; "
                    "how the game would have answered another PrefMax is not modelled\n",
                    0),
                0u);
      EXPECT_NE(result.out.find(c.samples), std::string::npos) << result.out;
      // Searched for anywhere after that, because the lines for the single samples stand between
      // and are not compared here.
      EXPECT_NE(result.out.find(c.outPart), std::string::npos) << result.out;
    }
  }
  ::DeleteFileA(cut.c_str());
  ::DeleteFileA(cli.c_str());
  ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
