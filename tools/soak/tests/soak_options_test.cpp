// lumora-soak's command line: the numbers it takes, its help, and what it refuses.
#include "soak_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace soak {
namespace {

using Kind = SoakOptions::Kind;

// The numbers given sit at the edges: 1000 is the fewest frames taken, 0 restarts are allowed, and
// the seed is the largest value 64 bits hold.
TEST(SoakOptions, NumbersInAnyLetterCaseAndTheDefaults) {
  const SoakOptions defaults = ParseSoakOptions({});
  EXPECT_EQ(defaults.kind, Kind::Run);
  EXPECT_EQ(defaults.frames, 100000u);
  EXPECT_EQ(defaults.restarts, 3u);
  EXPECT_EQ(defaults.seed, 1u);
  const SoakOptions given =
      ParseSoakOptions({"--FRAMES", "1000", "--Restarts", "0", "--seed", "18446744073709551615"});
  EXPECT_EQ(given.kind, Kind::Run) << given.error;
  EXPECT_EQ(given.frames, 1000u);
  EXPECT_EQ(given.restarts, 0u);
  EXPECT_EQ(given.seed, 18446744073709551615u);
}

TEST(SoakOptions, EveryHelpSwitchWherever) {
  // The last two lists show that help is looked for before the pairs are read: "-H" stands where
  // an option name without a value would be refused, and "/?" where the seed's number belongs.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"/?"}, {"--Help"}, {"--frames", "5000", "-H"}, {"--seed", "/?"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(ParseSoakOptions(args).kind, Kind::Help);
  }
  EXPECT_NE(std::string(kSoakUsage).find("\n       lumora-soak --help | -h | /?\n"),
            std::string::npos);
}

// The message names the option as it was typed, "--Frames" included, and not the value that was
// wrong. The frame counts lie one outside the range on either side, the long seed is one past 64
// bits, and "--fast" is refused although a good pair comes before it.
TEST(SoakOptions, ABadArgumentIsNamed) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frames"}, "lumora-soak: bad argument --frames"},
      {{"--frames", "999"}, "lumora-soak: bad argument --frames"},
      {{"--Frames", "100000001"}, "lumora-soak: bad argument --Frames"},
      {{"--restarts", "-1"}, "lumora-soak: bad argument --restarts"},
      {{"--seed", "18446744073709551616"}, "lumora-soak: bad argument --seed"},
      {{"--seed", "1x"}, "lumora-soak: bad argument --seed"},
      {{"--frames", "5000", "--fast"}, "lumora-soak: bad argument --fast"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const SoakOptions options = ParseSoakOptions(c.args);
    EXPECT_EQ(options.kind, Kind::Invalid);
    EXPECT_EQ(options.error, c.error);
  }
}

}  // namespace
}  // namespace soak
