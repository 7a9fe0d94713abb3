// Tiles keep their pictures' proportions at the tile width; rows are as tall as their
// taller tile and follow each other with a margin, below the column titles.
#include <gtest/gtest.h>

#include "sheet_layout.h"

namespace contact_sheet {
namespace {

// Covers exact scaling, rounding and the limits: 3 x 2 at width 4 rounds 2.67 up to 3, 1000 x 1
// would round to 0 and is raised to 1, and a picture with either side 0 gets no tile.
TEST(SheetLayout, TilesKeepTheProportionsAtTheTileWidth) {
  struct {
    Size picture;
    int tileWidth;
    Size tile;
  } const cases[] = {
      {{1280, 720}, 480, {480, 270}},
      {{1920, 1080}, 480, {480, 270}},
      {{640, 480}, 480, {480, 360}},
      {{480, 270}, 480, {480, 270}},
      {{3, 2}, 4, {4, 3}},
      {{6, 1}, 4, {4, 1}},
      {{1000, 1}, 4, {4, 1}},
      {{0, 720}, 480, {0, 0}},
      {{1280, 0}, 480, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height);
    const Size tile = TileSize(c.picture, c.tileWidth);
    EXPECT_EQ(tile.width, c.tile.width);
    EXPECT_EQ(tile.height, c.tile.height);
  }
}

TEST(SheetLayout, RowsFollowEachOtherAsTallAsTheirTallerTile) {
  // At width 32 the first row's tiles are 16 and 24 high, so the output sets its height. In the
  // second row both are 16.
  const SheetLayout layout = LayOut({{{64, 32}, {32, 24}}, {{32, 16}, {64, 32}}}, 32);
  const int inputX = kMargin + kLabelWidth + kMargin;
  const int outputX = inputX + 32 + kMargin;
  // Fatal on failure, because the rows are indexed below.
  ASSERT_EQ(layout.rows.size(), 2u);
  EXPECT_EQ(layout.inputTitle.x, inputX);
  EXPECT_EQ(layout.outputTitle.x, outputX);

  const RowPlace& first = layout.rows[0];
  EXPECT_EQ(first.label.x, kMargin);
  EXPECT_EQ(first.label.y, kTitleHeight);
  // The label spans the whole row, not just the input's 16.
  EXPECT_EQ(first.label.height, 24);
  EXPECT_EQ(first.input.x, inputX);
  EXPECT_EQ(first.input.y, kTitleHeight);
  EXPECT_EQ(first.input.width, 32);
  EXPECT_EQ(first.input.height, 16);
  EXPECT_EQ(first.output.x, outputX);
  EXPECT_EQ(first.output.y, kTitleHeight);
  EXPECT_EQ(first.output.height, 24);

  const RowPlace& second = layout.rows[1];
  // Both tiles start at 34 + 24 + 10 = 68, below the taller tile of the first row.
  EXPECT_EQ(second.input.y, kTitleHeight + 24 + kMargin);
  EXPECT_EQ(second.output.y, kTitleHeight + 24 + kMargin);
  EXPECT_EQ(second.input.height, 16);
  EXPECT_EQ(second.output.height, 16);

  // The outer margins count too: 302 + 32 + 10 = 344 wide and 34 + 24 + 10 + 16 + 10 = 94 high.
  EXPECT_EQ(layout.sheet.width, outputX + 32 + kMargin);
  EXPECT_EQ(layout.sheet.height, kTitleHeight + 24 + kMargin + 16 + kMargin);
}

}  // namespace
}  // namespace contact_sheet
