// Two before/after pairs written as PNG files become one PNG sheet of the layout's size
// whose tiles hold the pairs' pixels (scaled by area where a picture is wider than the
// tile), each in its own row and column, with a label drawn beside each row.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <opencv2/imgcodecs.hpp>

#include "contact_sheet.h"
#include "sheet_command_line.h"
#include "sheet_layout.h"

namespace contact_sheet {
namespace {

constexpr int kTile = 32;

// A picture whose every pixel differs from its neighbours and from another seed's.
cv::Mat Pattern(int width, int height, int seed) {
  cv::Mat picture(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.at<cv::Vec3b>(y, x) =
          cv::Vec3b(static_cast<uint8_t>(x * 7 + seed), static_cast<uint8_t>(y * 13 + seed * 3),
                    static_cast<uint8_t>((x + y) * 5 + seed * 11));
    }
  }
  return picture;
}

// A picture of 2 x 2 blocks of one colour each: scaled to half its width by area, it
// becomes the block colours exactly.
cv::Mat Blocks(const cv::Mat& half) {
  cv::Mat picture(half.rows * 2, half.cols * 2, CV_8UC3);
  for (int y = 0; y < picture.rows; ++y) {
    for (int x = 0; x < picture.cols; ++x)
      picture.at<cv::Vec3b>(y, x) = half.at<cv::Vec3b>(y / 2, x / 2);
  }
  return picture;
}

bool Same(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class ContactSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("contact_sheet_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const cv::Mat& picture) {
    const std::string path = (folder_ / name).string();
    EXPECT_TRUE(cv::imwrite(path, picture));
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(ContactSheetTest, TwoPairsMakeOneSheetWhoseTilesHoldTheirPixels) {
  // The first input is twice the tile's width; the second output is taller than its
  // input, so the second row is as tall as it.
  const cv::Mat firstInputScaled = Pattern(kTile, 16, 1);
  const cv::Mat firstInput = Blocks(firstInputScaled);
  const cv::Mat firstOutput = Pattern(kTile, 16, 2);
  const cv::Mat secondInput = Pattern(kTile, 16, 3);
  const cv::Mat secondOutput = Pattern(kTile, 24, 4);
  const std::vector<EntryFiles> entries = {
      {"first", Write("1_in.png", firstInput), Write("1_out.png", firstOutput)},
      {"second", Write("2_in.png", secondInput), Write("2_out.png", secondOutput)},
  };
  const std::string sheetPath = (folder_ / "sheet.png").string();
  std::string error;
  ASSERT_TRUE(WriteSheet(entries, kTile, sheetPath, error)) << error;

  const cv::Mat sheet = cv::imread(sheetPath, cv::IMREAD_UNCHANGED);
  ASSERT_FALSE(sheet.empty());
  ASSERT_EQ(sheet.type(), CV_8UC3);
  const int inputX = kMargin + kLabelWidth + kMargin;
  const int outputX = inputX + kTile + kMargin;
  const int secondY = kTitleHeight + 16 + kMargin;
  EXPECT_EQ(sheet.cols, outputX + kTile + kMargin);
  EXPECT_EQ(sheet.rows, secondY + 24 + kMargin);

  EXPECT_TRUE(Same(sheet(cv::Rect(inputX, kTitleHeight, kTile, 16)), firstInputScaled));
  EXPECT_TRUE(Same(sheet(cv::Rect(outputX, kTitleHeight, kTile, 16)), firstOutput));
  EXPECT_TRUE(Same(sheet(cv::Rect(inputX, secondY, kTile, 16)), secondInput));
  EXPECT_TRUE(Same(sheet(cv::Rect(outputX, secondY, kTile, 24)), secondOutput));

  // Below the shorter tile of the second row is the background; each label column holds
  // the label's white strokes.
  const cv::Mat belowInput = sheet(cv::Rect(inputX, secondY + 16, kTile, 8));
  EXPECT_TRUE(Same(belowInput, cv::Mat(belowInput.size(), CV_8UC3, cv::Scalar(40, 40, 40))));
  for (const int y : {kTitleHeight, secondY}) {
    cv::Mat gray;
    cv::extractChannel(sheet(cv::Rect(kMargin, y, kLabelWidth, 16)), gray, 0);
    double brightest = 0;
    cv::minMaxLoc(gray, nullptr, &brightest);
    EXPECT_GT(brightest, 200) << "no label in the row at " << y;
  }
}

TEST_F(ContactSheetTest, APictureThatCannotBeReadIsNamedAndNoSheetIsWritten) {
  const std::string missing = (folder_ / "missing.png").string();
  const std::string sheetPath = (folder_ / "sheet.png").string();
  std::string error;
  EXPECT_FALSE(WriteSheet({{"only", Write("in.png", Pattern(kTile, 16, 1)), missing}}, kTile,
                          sheetPath, error));
  EXPECT_EQ(error, "cannot read " + missing + " as a picture: error " + std::to_string(ENOENT) +
                       " (" + std::strerror(ENOENT) + ")");
  EXPECT_FALSE(std::filesystem::exists(sheetPath));
}

// Each file that cannot be read or written is named with the C library's code and text, or
// with OpenCV's reason; no sheet is left behind.
TEST_F(ContactSheetTest, EachFileThatCannotBeUsedIsNamedWithTheReason) {
  const std::string in = Write("in.png", Pattern(kTile, 16, 1));
  const std::string out = Write("out.png", Pattern(kTile, 16, 2));
  const std::string text = (folder_ / "text.png").string();
  std::ofstream(text) << "not a picture";
  const std::string empty = (folder_ / "empty.png").string();
  std::ofstream{empty};
  const std::string subfolder = (folder_ / "sub.png").string();
  std::filesystem::create_directories(subfolder);
  const std::string sheet = (folder_ / "sheet.png").string();
  const std::string nowhere = (folder_ / "none" / "sheet.png").string();
  const std::string noFormat = (folder_ / "sheet.unknown").string();
  const std::string full = (folder_ / "full.png").string();
  std::filesystem::create_symlink("/dev/full", full);
  const auto errnoText = [](int code) {
    return "error " + std::to_string(code) + " (" + std::strerror(code) + ")";
  };
  const struct {
    std::string input;
    std::string output;
    std::string sheet;
    std::string error;  // its start
  } cases[] = {
      {text, out, sheet,
       "cannot read " + text + " as a picture: OpenCV decodes no picture from its 13 bytes"},
      {in, empty, sheet,
       "cannot read " + empty + " as a picture: OpenCV decodes no picture from its 0 bytes"},
      {subfolder, out, sheet, "cannot read " + subfolder + " as a picture: " + errnoText(EISDIR)},
      {in, out, nowhere, "cannot write " + nowhere + ": " + errnoText(ENOENT)},
      {in, out, subfolder, "cannot write " + subfolder + ": " + errnoText(EISDIR)},
      {in, out, noFormat,
       "cannot write " + noFormat + ": OpenCV: could not find encoder for the specified extension"},
      // Opened, then every write refused: a link to a device that is always full.
      {in, out, full, "cannot write " + full + ": " + errnoText(ENOSPC)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    EXPECT_FALSE(WriteSheet({{"only", c.input, c.output}}, kTile, c.sheet, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(sheet));
    EXPECT_FALSE(std::filesystem::exists(noFormat));
  }
  EXPECT_TRUE(std::filesystem::is_directory(subfolder)) << "a folder in the sheet's place stays";
  EXPECT_TRUE(std::filesystem::is_symlink(full)) << "only a regular file is removed";
}

// A sheet whose write stops part of the way (the process may write no file past 64 bytes)
// is named with the C library's reason, and what was written of it is removed.
TEST_F(ContactSheetTest, ASheetWrittenPartOfTheWayIsRemoved) {
  const std::string in = Write("in.png", Pattern(kTile, 16, 1));
  const std::string out = Write("out.png", Pattern(kTile, 16, 2));
  const std::string sheet = (folder_ / "sheet.png").string();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 64;
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = WriteSheet({{"only", in, out}}, kTile, sheet, error);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write " + sheet + ": error " + std::to_string(EFBIG) + " (" +
                       std::strerror(EFBIG) + ")");
  EXPECT_FALSE(std::filesystem::exists(sheet)) << "the part written is left";
}

TEST(SheetCommandLine, RowsWidthAndHelp) {
  const SheetCommand rows =
      ParseCommandLine({"--WIDTH", "32", "s.png", "blur 1", "a.png", "b.png", "Off", "c", "d"});
  ASSERT_EQ(rows.kind, SheetCommand::Kind::Write) << rows.error;
  EXPECT_EQ(rows.width, 32);
  EXPECT_EQ(rows.sheet, "s.png");
  ASSERT_EQ(rows.entries.size(), 2u);
  EXPECT_EQ(rows.entries[0].label, "blur 1");
  EXPECT_EQ(rows.entries[0].input, "a.png");
  EXPECT_EQ(rows.entries[0].output, "b.png");
  EXPECT_EQ(rows.entries[1].label, "Off");
  const SheetCommand plain = ParseCommandLine({"s.png", "l", "a.png", "b.png"});
  ASSERT_EQ(plain.kind, SheetCommand::Kind::Write) << plain.error;
  EXPECT_EQ(plain.width, kDefaultWidth);
  // A help switch as the first argument, whatever follows; a label may be anything.
  for (const std::vector<std::string>& help :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"/?"}, {"--HELP"}, {"-h", "x"}}) {
    SCOPED_TRACE(help.front());
    EXPECT_EQ(ParseCommandLine(help).kind, SheetCommand::Kind::Help);
  }
  const SheetCommand labelled = ParseCommandLine({"s.png", "-h", "a.png", "b.png"});
  EXPECT_EQ(labelled.kind, SheetCommand::Kind::Write);
  EXPECT_EQ(labelled.entries[0].label, "-h");
  const std::string usage = kUsage;
  EXPECT_EQ(usage.rfind("usage: contact-sheet [--width PIXELS] SHEET.png", 0), 0u);
  EXPECT_NE(usage.find("contact-sheet --help | -h | /?"), std::string::npos);
}

TEST(SheetCommandLine, EachRefusalSaysWhy) {
  const std::string row = ": each row is LABEL INPUT.png OUTPUT.png";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "no sheet given"},
      {{"--width"}, "--width needs a value"},
      {{"--Width", "15", "s.png", "l", "a", "b"},
       "--Width takes a whole number of pixels from 16 to 4096, not \"15\""},
      {{"--width", "4097", "s.png", "l", "a", "b"},
       "--width takes a whole number of pixels from 16 to 4096, not \"4097\""},
      {{"--width", "+32", "s.png", "l", "a", "b"},
       "--width takes a whole number of pixels from 16 to 4096, not \"+32\""},
      {{"--width", "32px", "s.png", "l", "a", "b"},
       "--width takes a whole number of pixels from 16 to 4096, not \"32px\""},
      {{"--width", "99999999999999999999", "s.png", "l", "a", "b"},
       "--width takes a whole number of pixels from 16 to 4096, not \"99999999999999999999\""},
      {{"--width", "32"}, "no sheet given"},
      {{"s.png"}, "no row given" + row},
      {{"s.png", "l", "a"}, "2 arguments after the sheet make no whole rows" + row},
      {{"s.png", "l", "a", "b", "m"}, "4 arguments after the sheet make no whole rows" + row},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const SheetCommand command = ParseCommandLine(c.args);
    EXPECT_EQ(command.kind, SheetCommand::Kind::Invalid);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
}  // namespace contact_sheet
