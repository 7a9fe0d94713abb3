// dmft-sim's command line, and frames turned into pictures.
#include <gtest/gtest.h>

#include "picture.h"
#include "sim_options.h"

namespace {

using dmft_sim::ParseOptions;

// Feeds argument lists to ParseOptions and compares the resulting settings or error text, then
// converts tiny hand-written frames with ToBgra and compares the bytes. A refused command line
// comes back as an empty optional with the reason in the error string, so the tests assert the
// optional before reading through it. The tests share no state, and need neither a running service
// nor a file.
TEST(SimOptions, PhasesAndSettingsAreReadAndBadOnesRefused) {
  std::string error;
  const auto defaults = ParseOptions({}, error);
  ASSERT_TRUE(defaults);
  ASSERT_EQ(defaults->session.phases.size(), 1u);
  // The fields are width, height, stride and format, where 1 is NV12 and 2 is YUY2. With no stride
  // given, an NV12 row takes one byte a pixel, hence 1280.
  EXPECT_EQ(defaults->session.phases[0].geometry, (dmft_sim::Geometry{1280, 720, 1280, 1}));
  EXPECT_EQ(defaults->session.phases[0].frames, 300u);

  const auto options =
      ParseOptions({"--phase", "1920x1080,nv12,100,60", "--phase", "640x480,yuy2,50,15,setup",
                    "--stride", "2048", "--timeout", "500", "--save", "out", "--save-every", "10",
                    "--max-age", "750", "--stamp", "off"},
                   error);
  ASSERT_TRUE(options) << error;
  ASSERT_EQ(options->session.phases.size(), 2u);
  // --stride came after both phases and still reaches this one, so its place on the command line
  // does not matter here.
  EXPECT_EQ(options->session.phases[0].geometry, (dmft_sim::Geometry{1920, 1080, 2048, 1}));
  EXPECT_EQ(options->session.phases[0].framesPerSecond, 60);
  EXPECT_FALSE(options->session.phases[0].setupFirst);
  // The 2048 given for --stride does not apply to the YUY2 phase: its stride stays at two bytes a
  // pixel, 640 * 2 = 1280.
  EXPECT_EQ(options->session.phases[1].geometry, (dmft_sim::Geometry{640, 480, 1280, 2}));
  EXPECT_EQ(options->session.phases[1].frames, 50u);
  EXPECT_TRUE(options->session.phases[1].setupFirst);
  EXPECT_EQ(options->session.answerTimeoutMs, 500u);
  EXPECT_EQ(options->session.maxAnswerAgeMs, 750u);
  EXPECT_FALSE(options->session.stamped);
  EXPECT_TRUE(defaults->session.stamped);
  EXPECT_EQ(options->saveFolder, "out");
  EXPECT_EQ(options->saveEvery, 10u);

  const std::vector<std::vector<std::string>> bad = {
      {"--phase"},
      {"--phase", "1280"},
      {"--phase", "1280x720,rgb"},
      {"--phase", "1280x720,nv12,ten"},
      {"--phase", "1280x720,nv12,10,0"},
      {"--phase", "1921x1080"},
      {"--phase", "32x32"},
      {"--phase", "78x32"},           // too narrow for a corner beside an edge
      {"--phase", "1920x1088,yuy2"},  // beyond the frame buffers
      {"--stride", "100"},            // below the width
      {"--timeout", "-1"},
      {"--max-age", "soon"},
      {"--stamp", "no"},
      {"--colour", "red"}};
  for (const auto& arguments : bad) {
    EXPECT_FALSE(ParseOptions(arguments, error)) << arguments.back();
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimOptions, EveryHelpSwitchAsksForTheUsageWhereverItStands) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"-h"},
      {"/?"},
      {"--HELP"},
      {"-H"},
      {"--phase", "640x480", "--help"},
      {"--timeout", "500", "/?"},
      // Where a value would stand, and after a bad option: the usage all the same.
      {"--phase", "--help"},
      {"--colour", "red", "-h"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    std::string error;
    const auto options = ParseOptions(arguments, error);
    // Help counts as a successful parse. The program tests for a refusal first and exits with 2,
    // so an empty optional here would turn a request for the usage into an error.
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->help);
    // The string is new in each round, so this also shows that the unknown --colour before -h
    // leaves no message behind.
    EXPECT_EQ(error, "");
  }
  std::string error;
  EXPECT_FALSE(ParseOptions({"--phase", "640x480"}, error)->help);
  const std::string usage = dmft_sim::kUsage;
  EXPECT_NE(usage.find("dmft-sim --help | -h | /?"), std::string::npos);
  EXPECT_NE(usage.find("any letter case"), std::string::npos);
  EXPECT_NE(usage.find("3 no service was ready within --wait"), std::string::npos);
}

TEST(SimOptions, OptionsAndTheirWordsAreTakenInAnyLetterCase) {
  std::string error;
  const auto options = ParseOptions({"--PHASE", "640X480,YUY2,50,15,Setup", "--Stamp", "OFF",
                                     "--TimeOut", "700", "--Max-Age", "800"},
                                    error);
  ASSERT_TRUE(options) << error;
  ASSERT_EQ(options->session.phases.size(), 1u);
  EXPECT_EQ(options->session.phases[0].geometry, (dmft_sim::Geometry{640, 480, 1280, 2}));
  EXPECT_EQ(options->session.phases[0].frames, 50u);
  EXPECT_TRUE(options->session.phases[0].setupFirst);
  EXPECT_FALSE(options->session.stamped);
  EXPECT_EQ(options->session.answerTimeoutMs, 700u);
  EXPECT_EQ(options->session.maxAnswerAgeMs, 800u);
  // Stamping is on by default, so what this adds is that the word On is accepted in mixed case
  // rather than refused.
  const auto on = ParseOptions({"--stamp", "On", "--phase", "1280x720,NV12"}, error);
  ASSERT_TRUE(on) << error;
  EXPECT_TRUE(on->session.stamped);
  EXPECT_EQ(on->session.phases[0].geometry.format, 1u);
  // A file's and a folder's names are kept as they are given.
  const auto named = ParseOptions({"--RAW", "Frames.YUV", "--Save", "Out"}, error);
  ASSERT_TRUE(named) << error;
  EXPECT_EQ(named->rawFile, "Frames.YUV");
  EXPECT_EQ(named->saveFolder, "Out");
}

TEST(SimOptions, EachRefusalSaysWhichOptionAndWhy) {
  // Messages repeat the option as it was typed, capitals included. A last word with nothing after
  // it is reported as lacking a value even when it is no option, as with help; /help followed by x
  // gets as far as being unknown. The stride of 1921 in the last message is derived from the
  // width.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--phase"}, "--phase needs a value"},
      {{"--Timeout"}, "--Timeout needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"help"}, "help needs a value"},
      {{"/help", "x"}, "unknown option /help"},
      {{"--stamp", "no"}, "bad value for --stamp: no"},
      {{"--Phase", "1280x720,rgb"}, "bad value for --Phase: 1280x720,rgb"},
      {{"--phase", "1921x1080"}, "a phase's frame cannot be sent: 1921x1080 (stride 1921)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    EXPECT_FALSE(ParseOptions(c.arguments, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Picture, LimitedRangeGreysAndColoursComeOutAsBgra) {
  struct Case {
    std::vector<uint8_t> frame;
    dmft_sim::Geometry geometry;
    std::vector<uint8_t> bgra;
  };
  // NV12 holds the luma rows first, then rows of U and V pairs, each pair shared by a 2x2 block.
  // In the red frame each row is 4 bytes with 2 of padding, so the chroma starts at 4 * 2 = 8: U
  // 90, V 240. With luma 81 that is pure red by the BT.601 weights; BT.709 would leave some green.
  // YUY2 packs two pixels as Y, U, Y, V.
  const Case cases[] = {
      // NV12 2x2: black and white over neutral chroma.
      {{16, 235, 16, 235, 128, 128},
       {2, 2, 2, 1},
       {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      // NV12 2x2 with a stride of 4: pure red; the padding is not read.
      {{81, 81, 9, 9, 81, 81, 9, 9, 90, 240, 9, 9},
       {2, 2, 4, 1},
       {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}},
      // YUY2 2x1: black and white sharing neutral chroma.
      {{16, 128, 235, 128}, {2, 1, 4, 2}, {0, 0, 0, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    // Comparing whole vectors checks the length too: 2 * 2 * 4 = 16 bytes for a 2x2 picture,
    // whatever the stride of its source.
    EXPECT_EQ(dmft_sim::ToBgra(c.frame.data(), c.geometry), c.bgra) << c.geometry.format;
  }
}

}  // namespace
