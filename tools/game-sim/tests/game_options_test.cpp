// game-sim's command line: values taken, help, and each kind of bad option refused.
#include "game_options.h"

#include <gtest/gtest.h>

namespace game_sim {
namespace {

using Outcome = ParsedOptions::Outcome;

// Calls ParseOptions directly with argument lists and checks the outcome, the settings and the
// error text it returns, without starting a process. Accepted values and defaults come first, then
// help, then a table of command lines that must be refused. The calls share no state, so a failure
// in one case says nothing about the next.
TEST(GameOptions, DefaultsAndEveryOption) {
  const ParsedOptions none = ParseOptions({});
  // ASSERT ends the test when the outcome is not kRun, so settings are compared only after a
  // successful parse.
  ASSERT_EQ(none.outcome, Outcome::kRun);
  EXPECT_EQ(none.settings.gpuMs, 12.0);
  EXPECT_EQ(none.settings.cpuMs, 6.0);
  EXPECT_EQ(none.settings.fpsCap, 0.0);
  EXPECT_EQ(none.settings.swapChains, 1u);
  EXPECT_EQ(none.settings.runSeconds, 0u);

  // --cpu-ms takes 0 here, while the table of refusals lists --gpu-ms 0: the two options have
  // different lower bounds.
  const ParsedOptions all = ParseOptions({"--gpu-ms", "8.5", "--cpu-ms", "0", "--fps-cap", "60",
                                          "--swap-chains", "3", "--seconds", "30"});
  ASSERT_EQ(all.outcome, Outcome::kRun) << all.error;
  EXPECT_EQ(all.settings.gpuMs, 8.5);
  EXPECT_EQ(all.settings.cpuMs, 0.0);
  EXPECT_EQ(all.settings.fpsCap, 60.0);
  EXPECT_EQ(all.settings.swapChains, 3u);
  EXPECT_EQ(all.settings.runSeconds, 30u);
  EXPECT_EQ(all.settings.lightAfterSeconds, 0u);

  const ParsedOptions scene = ParseOptions({"--light-after", "20", "--light-gpu-ms", "3.5"});
  ASSERT_EQ(scene.outcome, Outcome::kRun) << scene.error;
  EXPECT_EQ(scene.settings.lightAfterSeconds, 20u);
  EXPECT_EQ(scene.settings.lightGpuMs, 3.5);
}

TEST(GameOptions, HelpWinsWherever) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"-h"},
                                             {"/?"},
                                             {"--HELP"},
                                             {"-H"},
                                             {"--seconds", "3", "-h"},
                                             {"--seconds", "3", "/?"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(ParseOptions(args).outcome, Outcome::kHelp);
  }
  EXPECT_EQ(ParseOptions({"/help"}).outcome, Outcome::kError);
  EXPECT_NE(UsageText().find("--swap-chains"), std::string::npos);
  EXPECT_NE(UsageText().find("--help, -h, /?"), std::string::npos);
}

TEST(GameOptions, OptionsAreTakenInAnyLetterCase) {
  const ParsedOptions parsed =
      ParseOptions({"--GPU-MS", "8", "--Seconds", "5", "--Swap-Chains", "2", "--FPS-cap", "30"});
  ASSERT_EQ(parsed.outcome, Outcome::kRun) << parsed.error;
  EXPECT_EQ(parsed.settings.gpuMs, 8.0);
  EXPECT_EQ(parsed.settings.runSeconds, 5u);
  EXPECT_EQ(parsed.settings.swapChains, 2u);
  EXPECT_EQ(parsed.settings.fpsCap, 30.0);
  // A refusal names the option as it was given.
  EXPECT_EQ(ParseOptions({"--Swap-Chains", "9"}).error,
            "--Swap-Chains '9' is not a whole number from 1 to 8");
  EXPECT_EQ(ParseOptions({"--Fast"}).error, "unknown option '--Fast'");
}

TEST(GameOptions, RefusesBadOptionsSayingWhichAndWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--fast"}, "unknown option '--fast'"},
      {{"gpu-ms", "3"}, "unknown option 'gpu-ms'"},
      {{"--gpu-ms"}, "--gpu-ms needs a value"},
      {{"--gpu-ms", "0"}, "--gpu-ms '0'"},
      {{"--gpu-ms", "1000.5"}, "--gpu-ms '1000.5'"},
      {{"--gpu-ms", "12ms"}, "--gpu-ms '12ms'"},
      {{"--gpu-ms", "nan"}, "--gpu-ms 'nan'"},
      {{"--cpu-ms", "-1"}, "--cpu-ms '-1'"},
      {{"--fps-cap", "0.5"}, "--fps-cap '0.5'"},
      {{"--fps-cap", "1001"}, "--fps-cap '1001'"},
      {{"--swap-chains", "0"}, "--swap-chains '0'"},
      {{"--swap-chains", "9"}, "--swap-chains '9'"},
      {{"--swap-chains", "2.0"}, "--swap-chains '2.0'"},
      {{"--seconds", "-3"}, "--seconds '-3'"},
      {{"--seconds", "86401"}, "--seconds '86401'"},
      {{"--seconds", "99999999999"}, "--seconds '99999999999'"},
      {{"--seconds", ""}, "--seconds ''"},
      {{"--light-after", "x"}, "--light-after 'x'"},
      {{"--light-gpu-ms", "0"}, "--light-gpu-ms '0'"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.args);
    EXPECT_EQ(parsed.outcome, Outcome::kError) << c.message;
    // rfind with position 0 can match only at the start, so this is a prefix test: the error must
    // open with the option and its value, and whatever follows may be reworded.
    EXPECT_EQ(parsed.error.rfind(c.message, 0), 0u) << parsed.error;
  }
}

}  // namespace
}  // namespace game_sim
