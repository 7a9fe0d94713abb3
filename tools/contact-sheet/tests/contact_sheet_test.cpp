// Two before/after pairs written as PNG files become one PNG sheet of the layout's size
// whose tiles hold the pairs' pixels (scaled by area where a picture is wider than the
// tile), each in its own row and column, with a label drawn beside each row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>
#include <opencv2/imgcodecs.hpp>

#include "contact_sheet.h"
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
  EXPECT_EQ(error, "cannot read " + missing + " as a picture");
  EXPECT_FALSE(std::filesystem::exists(sheetPath));
}

}  // namespace
}  // namespace contact_sheet
