// dmft-hostile's command line: the numbers it takes, its help, and what it refuses.
#include "hostile_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dmft_hostile {
namespace {

using Kind = HostileOptions::Kind;

TEST(HostileOptions, NumbersInAnyLetterCaseAndTheDefaults) {
  const HostileOptions defaults = ParseHostileOptions({});
  EXPECT_EQ(defaults.kind, Kind::Run);
  EXPECT_EQ(defaults.timeoutMs, 2000u);
  EXPECT_EQ(defaults.waitMs, 30000u);
  EXPECT_EQ(defaults.repeats, 40u);
  const HostileOptions given =
      ParseHostileOptions({"--Timeout", "500", "--WAIT", "3600000", "--repeats", "1"});
  EXPECT_EQ(given.kind, Kind::Run) << given.error;
  EXPECT_EQ(given.timeoutMs, 500u);
  EXPECT_EQ(given.waitMs, 3600000u);
  EXPECT_EQ(given.repeats, 1u);
  const HostileOptions die = ParseHostileOptions({"--die", "after-start"});
  EXPECT_EQ(die.kind, Kind::Die);
  EXPECT_EQ(die.death, "after-start");
}

TEST(HostileOptions, EveryHelpSwitchWherever) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"/?"}, {"--HELP"}, {"--timeout", "5", "-h"}, {"--wait", "/?"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(ParseHostileOptions(args).kind, Kind::Help);
  }
  EXPECT_NE(std::string(kHostileUsage).find("\n       dmft-hostile --help | -h | /?\n"),
            std::string::npos);
}

TEST(HostileOptions, ABadArgumentIsNamed) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--timeout"}, "dmft-hostile: bad argument --timeout"},
      {{"--timeout", "0"}, "dmft-hostile: bad argument --timeout"},
      {{"--Wait", "3600001"}, "dmft-hostile: bad argument --Wait"},
      {{"--repeats", "+4"}, "dmft-hostile: bad argument --repeats"},
      {{"--repeats", "4x"}, "dmft-hostile: bad argument --repeats"},
      {{"--timeout", "5", "--loud"}, "dmft-hostile: bad argument --loud"},
      {{"--die"}, "dmft-hostile: bad argument --die"},
      {{"/help"}, "dmft-hostile: bad argument /help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const HostileOptions options = ParseHostileOptions(c.args);
    EXPECT_EQ(options.kind, Kind::Invalid);
    EXPECT_EQ(options.error, c.error);
  }
}

}  // namespace
}  // namespace dmft_hostile
