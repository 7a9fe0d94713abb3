// gearbox-cli's command line: every sub-command, and what it refuses.
#include "cli_args.h"

#include <gtest/gtest.h>

namespace gearbox_cli {
namespace {

TEST(CliArgs, ParsesEverySubCommand) {
  const struct {
    std::vector<std::string> args;
    Action action;
    int32_t index;
    uint32_t value;
  } kCases[] = {
      {{"--help"}, Action::Help, 0, 0},
      {{"--version"}, Action::Version, 0, 0},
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
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    const ParseResult result = ParseArguments(c.args);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.command.action, c.action);
    EXPECT_EQ(result.command.index, c.index);
    EXPECT_EQ(result.command.value, c.value);
  }
  const ParseResult tune = ParseArguments({"tune", "Spaceship.exe"});
  EXPECT_EQ(tune.command.processName, "Spaceship.exe");
  EXPECT_EQ(tune.command.csvSwitch, "0");
  const ParseResult logged = ParseArguments({"tune", "", "1"});
  EXPECT_EQ(logged.command.processName, "") << "the session itself refuses an empty name";
  EXPECT_EQ(logged.command.csvSwitch, "1");
  const ParseResult replay = ParseArguments({"replay", "logs/a b.csv", "conf.json"});
  EXPECT_EQ(replay.command.logPath, "logs/a b.csv");
  EXPECT_EQ(replay.command.configPath, "conf.json");
}

TEST(CliArgs, RefusesWhatItCannotRunExactly) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } kCases[] = {
      {{}, "no command given"},
      {{"prefmax"}, "unknown command: prefmax"},
      {{"prefmax", "get", "1"}, "unknown command: prefmax get 1"},
      {{"prefmax", "set", "12ab"}, "VALUE must be a whole number: 12ab"},
      {{"prefmax", "set", "-5"}, "VALUE must be a whole number: -5"},
      {{"prefmax", "set", "4294967296"}, "VALUE must be a whole number: 4294967296"},
      {{"pl", "set", "2147483648", "1"}, "IDX must be a whole number: 2147483648"},
      {{"pl", "set", "0", ""}, "value must be a whole number: "},
      {{"turbo2", "+1"}, "MODE must be a whole number: +1"},
      {{"oemvar", "1"}, "unknown command: oemvar 1"},
      {{"tune"}, "unknown command: tune"},
      {{"tune", "a.exe", "1", "x"}, "unknown command: tune a.exe 1 x"},
      {{"--help", "x"}, "--help takes no arguments"},
      {{"--version", "x"}, "--version takes no arguments"},
      {{"replay", "a.csv"}, "unknown command: replay a.csv"},
      {{"replay", "a.csv", "b.json", "c"}, "unknown command: replay a.csv b.json c"},
  };
  for (const auto& c : kCases) {
    const ParseResult result = ParseArguments(c.args);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace gearbox_cli
