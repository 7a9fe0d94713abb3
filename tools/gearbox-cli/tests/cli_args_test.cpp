// gearbox-cli's command line: every sub-command, and what it refuses; and the line it adds
// when an export fails.
#include "cli_args.h"

#include <gtest/gtest.h>

#include "export_failure.h"
#include "power/platform_commands.h"

namespace gearbox_cli {
namespace {

// Checks the path from argument texts to a parsed command, and from a command and an export's
// result to the line said about a failure. The first two tests run tables of argument lists
// through ParseArguments and compare either the parsed fields or the exact error text. The later
// table parses its rows through Of and hands ExportFailureLine a result written in the row, so the
// result does not come from a call to gearbox.dll. The last test ties the ranges used in those
// texts to gearbox's own constants, since the expected lines spell the numbers out.
TEST(CliArgs, ParsesEverySubCommand) {
  // A field the command does not take is expected to stay 0, so each row also checks that a number
  // lands in the right place: "pl get 1" fills index and leaves value 0, while "turbo2 1" fills
  // value and leaves index 0.
  const struct {
    std::vector<std::string> args;
    Action action;
    // Signed, so -1 and even INT32_MIN parse here; whether an index means anything is decided
    // after parsing, as the "pl set -1 1000" row of the failure table shows.
    int32_t index;
    // Unsigned 32 bits: 4294967295 is the highest value that parses, and 4294967296 is refused in
    // the next test.
    uint32_t value;
  } kCases[] = {
      {{"--help"}, Action::Help, 0, 0},
      {{"-h"}, Action::Help, 0, 0},
      {{"/?"}, Action::Help, 0, 0},
      {{"--HELP"}, Action::Help, 0, 0},
      {{"-H"}, Action::Help, 0, 0},
      {{"help"}, Action::Help, 0, 0},
      {{"--version"}, Action::Version, 0, 0},
      {{"--Version"}, Action::Version, 0, 0},
      // Commands in any letter case; their values as they are.
      {{"PrefMax", "SET", "5000"}, Action::PrefMaxSet, 0, 5000},
      {{"PL", "Get", "0"}, Action::PowerLimitGet, 0, 0},
      {{"Turbo2", "1"}, Action::Turbo2, 0, 1},
      {{"prefmax", "get"}, Action::PrefMaxGet, 0, 0},
      {{"prefmax", "set", "2100"}, Action::PrefMaxSet, 0, 2100},
      {{"pl", "get", "1"}, Action::PowerLimitGet, 1, 0},
      {{"pl", "set", "-1", "4294967295"}, Action::PowerLimitSet, -1, 4294967295u},
      {{"turbo", "get", "2"}, Action::TurboGet, 2, 0},
      {{"turbo", "set", "0", "1"}, Action::TurboSet, 0, 1},
      {{"turbo2", "7"}, Action::Turbo2, 0, 7},
      {{"oemvar", "5", "77"}, Action::OemVar, 5, 77},
      {{"oemvar", "-2147483648", "0"}, Action::OemVar, INT32_MIN, 0},
      {{"tune", "Spaceship.exe"}, Action::Tune, 0, 0},
      {{"tune", "", "1"}, Action::Tune, 0, 0},
      {{"replay", "game.exe_2025611935.csv", "pnp_conf.json"}, Action::Replay, 0, 0},
  };
  // Only the numbers common to the rows are compared in this loop; the text fields of tune and
  // replay are checked one by one after it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    const ParseResult result = ParseArguments(c.args);
    // Ends the whole test at the first row that does not parse, because the fields of a refused
    // command would only add misleading failures.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.command.action, c.action);
    EXPECT_EQ(result.command.index, c.index);
    EXPECT_EQ(result.command.value, c.value);
  }
  // Without a third argument the CSV switch becomes "0"; a given one is handed on as text, not
  // parsed as a number.
  const ParseResult tune = ParseArguments({"tune", "Spaceship.exe"});
  EXPECT_EQ(tune.command.processName, "Spaceship.exe");
  EXPECT_EQ(tune.command.csvSwitch, "0");
  const ParseResult logged = ParseArguments({"tune", "", "1"});
  EXPECT_EQ(logged.command.processName, "") << "the session itself refuses an empty name";
  EXPECT_EQ(logged.command.csvSwitch, "1");
  // The path with a space arrives as one argument and must come out whole: splitting the command
  // line is done before ParseArguments.
  const ParseResult replay = ParseArguments({"replay", "logs/a b.csv", "conf.json"});
  EXPECT_EQ(replay.command.logPath, "logs/a b.csv");
  EXPECT_EQ(replay.command.configPath, "conf.json");
}

// The error text is compared whole, including the letter case of the placeholder: prefmax set says
// VALUE while pl set says value. Surplus arguments are listed from the first one too many, joined
// by spaces, so "oemvar 1 2 3 4", which takes two, reports "3 4". The numeric rows sit one past
// the type's end: 4294967296 for a value, 2147483648 for an index.
TEST(CliArgs, RefusesWhatItCannotRunExactly) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } kCases[] = {
      {{}, "no command given"},
      {{"prefmax"}, "prefmax needs get or set"},
      {{"turbo"}, "turbo needs get or set"},
      {{"prefmax", "put", "1"}, "unknown command: prefmax put"},
      {{"prefmax", "get", "1"}, "too many arguments for prefmax get: 1"},
      {{"prefmax", "set"}, "prefmax set needs a value"},
      {{"prefmax", "set", "1", "2"}, "too many arguments for prefmax set: 2"},
      {{"prefmax", "set", "12ab"}, "VALUE must be a whole number: 12ab"},
      {{"prefmax", "set", "-5"}, "VALUE must be a whole number: -5"},
      {{"prefmax", "set", "4294967296"}, "VALUE must be a whole number: 4294967296"},
      {{"pl", "get"}, "pl get needs an index"},
      {{"pl", "set"}, "pl set needs an index and a value"},
      {{"pl", "set", "0"}, "pl set needs an index and a value"},
      {{"pl", "set", "2147483648", "1"}, "IDX must be a whole number: 2147483648"},
      {{"pl", "set", "0", ""}, "value must be a whole number: "},
      {{"turbo", "get"}, "turbo get needs an index"},
      {{"turbo", "set", "1"}, "turbo set needs an index and a flag"},
      {{"turbo2"}, "turbo2 needs a mode"},
      {{"turbo2", "+1"}, "MODE must be a whole number: +1"},
      {{"oemvar", "1"}, "oemvar needs an index and a value"},
      {{"oemvar", "1", "2", "3", "4"}, "too many arguments for oemvar: 3 4"},
      {{"tune"}, "tune needs a process name"},
      {{"tune", "a.exe", "1", "x"}, "too many arguments for tune: x"},
      {{"--help", "x"}, "--help takes no arguments"},
      {{"/?", "x"}, "/? takes no arguments"},
      {{"--version", "x"}, "--version takes no arguments"},
      {{"replay", "a.csv"}, "replay needs a log and a configuration"},
      {{"replay", "a.csv", "b.json", "c"}, "too many arguments for replay: c"},
      {{"prefmaxx", "get"}, "unknown command: prefmaxx get"},
      {{"/help"}, "unknown command: /help"},
  };
  for (const auto& c : kCases) {
    // Traced by the error and not by args[0] as above, because the first row has no arguments and
    // args[0] would read past the end of an empty vector.
    SCOPED_TRACE(c.error);
    const ParseResult result = ParseArguments(c.args);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(CliArgs, TheUsageNamesEveryHelpSwitchAndTheRanges) {
  // Copied into a std::string to have find; only fragments are searched for, so the text around
  // them may change freely.
  const std::string usage = kUsage;
  // The ranges are literals here, so a changed limit needs this list changed along with the usage
  // text.
  for (const char* part :
       {"--help, -h, /?", "set PrefMax (2100 to 10000)", "PL1 500 to 30000, PL2 250 to 115000",
        "any letter case", "64: a bad command line; 69: gearbox.dll"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
}

// Uses EXPECT_TRUE because a fatal assertion cannot stand in a function that returns a value. A
// row that fails to parse is therefore recorded as a failure, and its command is still compared
// afterwards.
Command Of(const std::vector<std::string>& args) {
  const ParseResult parsed = ParseArguments(args);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return parsed.command;
}

// What gearbox-cli says beside gearbox.dll's own lines when an export fails: the value
// refused and the range allowed, or that the platform failed a value within it.
TEST(ExportFailure, EachFailureNamesTheValueTheResultAndTheRange) {
  // Ends only the lines about a PrefMax, PL1 or PL2 value that lies within its range: there the
  // value cannot be the reason, so the platform is named instead. Failed reads end without it.
  const std::string platform = ", so the platform or its framework session failed";
  // Rows come in pairs around each limit, because the wording turns there: 2099 is "refused" with
  // the range, 2100 "could not" be set although within it. An index other than 0 or 1 is named
  // before the value is looked at, so "pl set -1 1000" speaks of index -1 and not of 1000 mW.
  const struct {
    std::vector<std::string> args;
    // The failing result is -1 for the PrefMax and tune rows and 1 for the other exports' rows; it
    // is repeated in the line, so it must match the number in the text.
    int32_t result;
    std::string line;
  } kCases[] = {
      {{"prefmax", "get"},
       -1,
       "gearbox-cli: gearbox.dll could not read PrefMax (GetPrefMaxWrapper returned -1)"},
      {{"prefmax", "set", "20000"},
       -1,
       "gearbox-cli: gearbox.dll refused PrefMax 20000 (SetPrefMaxWrapper returned -1): PrefMax "
       "is 2100 to 10000"},
      {{"prefmax", "set", "2099"},
       -1,
       "gearbox-cli: gearbox.dll refused PrefMax 2099 (SetPrefMaxWrapper returned -1): PrefMax "
       "is 2100 to 10000"},
      {{"prefmax", "set", "10001"},
       -1,
       "gearbox-cli: gearbox.dll refused PrefMax 10001 (SetPrefMaxWrapper returned -1): PrefMax "
       "is 2100 to 10000"},
      {{"prefmax", "set", "2100"},
       -1,
       "gearbox-cli: gearbox.dll could not set PrefMax to 2100 (SetPrefMaxWrapper returned -1): "
       "2100 is within 2100 to 10000" +
           platform},
      {{"prefmax", "set", "10000"},
       -1,
       "gearbox-cli: gearbox.dll could not set PrefMax to 10000 (SetPrefMaxWrapper returned -1): "
       "10000 is within 2100 to 10000" +
           platform},
      {{"pl", "get", "1"},
       1,
       "gearbox-cli: gearbox.dll could not read PL2 (GetPowerLimit returned 1)"},
      {{"pl", "get", "2"},
       1,
       "gearbox-cli: gearbox.dll refused power limit index 2 (GetPowerLimit returned 1): IDX is 0 "
       "(PL1) or 1 (PL2)"},
      {{"pl", "set", "0", "30001"},
       1,
       "gearbox-cli: gearbox.dll refused PL1 30001 mW (SetPowerLimit returned 1): PL1 is 500 to "
       "30000 mW"},
      {{"pl", "set", "0", "499"},
       1,
       "gearbox-cli: gearbox.dll refused PL1 499 mW (SetPowerLimit returned 1): PL1 is 500 to "
       "30000 mW"},
      {{"pl", "set", "1", "115001"},
       1,
       "gearbox-cli: gearbox.dll refused PL2 115001 mW (SetPowerLimit returned 1): PL2 is 250 to "
       "115000 mW"},
      {{"pl", "set", "1", "249"},
       1,
       "gearbox-cli: gearbox.dll refused PL2 249 mW (SetPowerLimit returned 1): PL2 is 250 to "
       "115000 mW"},
      {{"pl", "set", "1", "5000"},
       1,
       "gearbox-cli: gearbox.dll could not set PL2 to 5000 mW (SetPowerLimit returned 1): 5000 mW "
       "is within 250 to 115000 mW" +
           platform},
      {{"pl", "set", "0", "30000"},
       1,
       "gearbox-cli: gearbox.dll could not set PL1 to 30000 mW (SetPowerLimit returned 1): 30000 "
       "mW is within 500 to 30000 mW" +
           platform},
      {{"pl", "set", "-1", "1000"},
       1,
       "gearbox-cli: gearbox.dll refused power limit index -1 (SetPowerLimit returned 1): IDX is 0 "
       "(PL1) or 1 (PL2)"},
      {{"turbo", "get", "0"},
       1,
       "gearbox-cli: gearbox.dll could not read the PL1 enable flag (GetTurboEnable returned 1)"},
      {{"turbo", "get", "2"},
       1,
       "gearbox-cli: gearbox.dll refused power limit index 2 (GetTurboEnable returned 1): IDX is 0 "
       "(PL1) or 1 (PL2)"},
      {{"turbo", "set", "1", "1"},
       1,
       "gearbox-cli: gearbox.dll could not set the PL2 enable flag to 1 (SetTurboEnable returned "
       "1)"},
      {{"turbo", "set", "-1", "1"},
       1,
       "gearbox-cli: gearbox.dll refused power limit index -1 (SetTurboEnable returned 1): IDX is "
       "0 (PL1) or 1 (PL2)"},
      {{"turbo2", "1"},
       1,
       "gearbox-cli: gearbox.dll could not set PL2 to PL1 (SetTurboEnable2 returned 1): PL2 is 250 "
       "to 115000 mW"},
      {{"turbo2", "0"},
       1,
       "gearbox-cli: gearbox.dll could not put PL2 back to its value at the session's start "
       "(SetTurboEnable2 returned 1): PL2 is 250 to 115000 mW"},
      {{"turbo2", "7"}, 1, "gearbox-cli: gearbox.dll failed mode 7 (SetTurboEnable2 returned 1)"},
      {{"oemvar", "0", "1"},
       1,
       "gearbox-cli: gearbox.dll refused variable index 0 (TestSendOEMVar returned 1): IDX is 1 to "
       "5"},
      {{"oemvar", "6", "1"},
       1,
       "gearbox-cli: gearbox.dll refused variable index 6 (TestSendOEMVar returned 1): IDX is 1 to "
       "5"},
      {{"oemvar", "2", "1"},
       1,
       "gearbox-cli: gearbox.dll could not send the event for variable 2 (TestSendOEMVar returned "
       "1)"},
      {{"tune", "game.EXE"},
       -1,
       "gearbox-cli: the tuning session of game.EXE did not start or ended in a fault "
       "(AutoPnPTuning returned -1)"},
      {{"tune", ""},
       -1,
       "gearbox-cli: the tuning session did not start or ended in a fault (AutoPnPTuning returned "
       "-1)"},
      // Success says nothing more, nor does a command that calls no export.
      {{"prefmax", "set", "5000"}, 0, ""},
      {{"pl", "get", "0"}, 0, ""},
      {{"tune", "game.exe"}, 0, ""},
      {{"--version"}, 1, ""},
      {{"replay", "a.csv", "b.json"}, 65, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    // The nonzero result of the --version and replay rows still gives an empty line: the command's
    // action decides as well as the result.
    EXPECT_EQ(ExportFailureLine(Of(c.args), c.result), c.line);
  }
}

// The ranges named are those gearbox.dll checks.
TEST(ExportFailure, TheRangesAreGearboxs) {
  // The unqualified names are the ones gearbox-cli uses and the qualified ones are gearbox's. If
  // only one side changed, the messages would name limits that gearbox.dll does not apply.
  EXPECT_EQ(kPrefMaxLowest, gearbox::kPrefMaxLowest);
  EXPECT_EQ(kPrefMaxHighest, gearbox::kPrefMaxHighest);
  EXPECT_EQ(kPl1LowestMw, gearbox::kPl1LowestMw);
  EXPECT_EQ(kPl1HighestMw, gearbox::kPl1HighestMw);
  // PL2 has limits of its own, 250 to 115000 mW, so 30001 is refused for PL1 but lies within PL2's
  // range.
  EXPECT_EQ(kPl2LowestMw, gearbox::kPl2LowestMw);
  EXPECT_EQ(kPl2HighestMw, gearbox::kPl2HighestMw);
}

}  // namespace
}  // namespace gearbox_cli
