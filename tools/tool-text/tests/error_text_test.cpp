// Error codes in words, and the command-line words every tool takes.
#include "error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "command_words.h"

namespace tool_text {
namespace {

TEST(ErrorText, ACodeStandsBesideItsTextOnOneLine) {
  const struct {
    uint32_t code;
    const char* text;
    const char* described;
  } cases[] = {
      {5, "Access is denied.\r\n", "error 5 (Access is denied.)"},
      {1060, "The specified service does not exist as an installed service.\r\n",
       "error 1060 (The specified service does not exist as an installed service.)"},
      {2, "File not found.", "error 2 (File not found.)"},
      // A text over two lines, with spaces around its line end, is one line.
      {87, "The parameter \r\n is incorrect. \r\n\r\n", "error 87 (The parameter is incorrect.)"},
      // No text: the code alone.
      {1234567, "", "error 1234567"},
      {0x2FFFFFFF, "\r\n", "error 805306367"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(DescribedError(c.code, c.text), c.described);
  }
}

TEST(ErrorText, AnHresultIsShownInHex) {
  EXPECT_EQ(DescribedHresult(0x80070005u, "Access is denied.\r\n"),
            "error 0x80070005 (Access is denied.)");
  EXPECT_EQ(DescribedHresult(0x88982F50u, ""), "error 0x88982F50");
}

TEST(ErrorText, TheCLibrarysErrorsGetStrerrorsText) {
  EXPECT_EQ(ErrnoError(ENOENT),
            "error " + std::to_string(ENOENT) + " (" + std::string(std::strerror(ENOENT)) + ")");
  EXPECT_NE(std::string(std::strerror(ENOENT)), "");
  EXPECT_EQ(ErrnoError(0), "error 0");
}

TEST(CommandWords, HelpSwitchesAndWordsInAnyLetterCase) {
  const struct {
    const char* argument;
    bool help;
  } cases[] = {
      {"--help", true}, {"--HELP", true}, {"--Help", true}, {"-h", true},       {"-H", true},
      {"/?", true},     {"/h", false},    {"-?", false},    {"help", false},    {"--help=1", false},
      {"", false},      {"--hel", false}, {"h", false},     {"--helps", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(IsHelpSwitch(c.argument), c.help);
  }
  EXPECT_TRUE(AnyHelpSwitch({"--phase", "640x480", "/?"}));
  EXPECT_FALSE(AnyHelpSwitch({"--phase", "-help"}));
  EXPECT_FALSE(AnyHelpSwitch({}));
  EXPECT_EQ(Lowered("--Phase NV12 x"), "--phase nv12 x");
  EXPECT_TRUE(SameWord("--PHASE", "--phase"));
  EXPECT_TRUE(SameWord("Blur", "blur"));
  EXPECT_FALSE(SameWord("blurs", "blur"));
  EXPECT_FALSE(SameWord("blu", "blur"));
}

}  // namespace
}  // namespace tool_text
