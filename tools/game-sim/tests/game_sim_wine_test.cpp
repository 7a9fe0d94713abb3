// game-sim.exe's command line as a user meets it: help, refused options, a timed run.
#include <gtest/gtest.h>

#include "child_process.h"

namespace {

// Runs game-sim.exe from the program folder as a child process and judges it by exit code,
// standard output and standard error. GameSim builds the command line and RunChild carries it out,
// and each test first asserts that the child started, since the other results mean nothing
// otherwise.
std::string GameSim(const std::string& options) {
  return wine_testing::ProgramFolder() + "game-sim.exe " + options;
}

TEST(GameSimProgram, HelpDescribesTheOptions) {
  for (const char* help : {"--help", "-h", "/?", "--HELP"}) {
    SCOPED_TRACE(help);
    const auto result = wine_testing::RunChild(GameSim(help));
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out.rfind("Usage: game-sim", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("--fps-cap"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

TEST(GameSimProgram, RefusesABadOptionWithAMessage) {
  // One example of each kind of refusal: an unknown option, a value out of range and an option
  // whose value is missing.
  for (const char* options : {"--bogus", "--gpu-ms -4", "--swap-chains"}) {
    const auto result = wine_testing::RunChild(GameSim(options));
    ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
    EXPECT_EQ(result.exitCode, 2u) << options;
    EXPECT_EQ(result.err.rfind("game-sim: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("see game-sim --help"), std::string::npos) << result.err;
    // A refusal must leave standard output empty, so that a script reading it never mistakes a
    // message for results.
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

TEST(GameSimProgram, RunsForItsRunTimeAndEnds) {
  const auto result = wine_testing::RunChild(GameSim("--seconds 1 --fps-cap 30"));
  ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_NE(result.out.find("game-sim: process "), std::string::npos) << result.out;
}

}  // namespace
