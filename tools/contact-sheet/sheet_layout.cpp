/*
 * Computes the sheet's geometry from picture sizes alone. LayOut fixes the two picture columns,
 * then moves a running y down row by row, using TileSize for the heights.
 */
#include "sheet_layout.h"

#include <algorithm>
#include <cstdint>

namespace contact_sheet {

Size TileSize(Size picture, int tileWidth) {
  if (picture.width <= 0 || picture.height <= 0 || tileWidth <= 0) return {};
  // Adding half the divisor rounds to nearest: 3 x 2 at width 4 gives (16 + 3) / 6 = 3. The
  // products are 64-bit because they can exceed an int.
  const int64_t scaled = (static_cast<int64_t>(picture.height) * tileWidth * 2 + picture.width) /
                         (static_cast<int64_t>(picture.width) * 2);
  return {tileWidth, static_cast<int>(std::max<int64_t>(scaled, 1))};
}

SheetLayout LayOut(const std::vector<RowPictures>& rows, int tileWidth) {
  SheetLayout layout;
  const int inputX = kMargin + kLabelWidth + kMargin;
  const int outputX = inputX + tileWidth + kMargin;
  layout.inputTitle = {inputX, 0, tileWidth, kTitleHeight};
  layout.outputTitle = {outputX, 0, tileWidth, kTitleHeight};
  int y = kTitleHeight;
  for (const RowPictures& row : rows) {
    const Size input = TileSize(row.input, tileWidth);
    const Size output = TileSize(row.output, tileWidth);
    const int height = std::max(input.height, output.height);
    layout.rows.push_back({{kMargin, y, kLabelWidth, height},
                           {inputX, y, input.width, input.height},
                           {outputX, y, output.width, output.height}});
    y += height + kMargin;
  }
  // y already includes the margin below the last row.
  layout.sheet = {outputX + tileWidth + kMargin, y};
  return layout;
}

}  // namespace contact_sheet
