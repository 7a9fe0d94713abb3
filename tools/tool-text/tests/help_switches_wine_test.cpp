// The help switches of the tools whose command line has no Wine test of its own: each prints
// its usage on standard output and exits with 0, running nothing (lumora-foreground starts
// no service, lumora-soak opens none); an argument it does not take is refused on standard
// error with its exit code.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace {

TEST(HelpSwitches, EachToolPrintsItsUsageOnStandardOutput) {
  const struct {
    const char* program;
    const char* bad;       // an argument it does not take
    uint32_t badExit;      // and its exit code then
    const char* badError;  // the start of standard error then
  } kPrograms[] = {
      {"lumora-foreground.exe", "--bogus", 87,
       "lumora-foreground: unknown argument --bogus\nusage: lumora-foreground\n"},
      {"lumora-soak.exe", "--bogus", 2, "lumora-soak: bad argument --bogus\nusage: lumora-soak "},
      {"dmft-hostile.exe", "--bogus", 2,
       "dmft-hostile: bad argument --bogus\nusage: dmft-hostile "},
      {"read_shared.exe", "", 2, "usage: read_shared FILE\n"},
  };
  for (const auto& p : kPrograms) {
    const std::string program = "\"" + wine_testing::ProgramFolder() + p.program + "\"";
    const std::string name = std::string(p.program).substr(0, std::string(p.program).size() - 4);
    for (const char* help : {"--help", "-h", "/?", "--HELP", "-H"}) {
      SCOPED_TRACE(std::string(p.program) + " " + help);
      const wine_testing::ChildResult result = wine_testing::RunChild(program + " " + help);
      ASSERT_TRUE(result.started) << "the child did not start: error " << result.startError;
      EXPECT_EQ(result.exitCode, 0u) << result.err;
      EXPECT_EQ(result.out.rfind("usage: " + name, 0), 0u) << result.out;
      EXPECT_NE(result.out.find(name + " --help | -h | /?\n"), std::string::npos) << result.out;
      EXPECT_EQ(result.err, "");
    }
    SCOPED_TRACE(std::string(p.program) + " " + p.bad);
    const wine_testing::ChildResult bad = wine_testing::RunChild(program + " " + p.bad);
    ASSERT_TRUE(bad.started) << "the child did not start: error " << bad.startError;
    EXPECT_EQ(bad.exitCode, p.badExit);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind(p.badError, 0), 0u) << bad.err;
  }
}

}  // namespace
