// Where each picture of a contact sheet goes: one row per entry, its label in a column of
// its own, then the input and the output, each scaled to the tile width with its
// proportions kept. No OpenCV and no OS call: the geometry alone.
#pragma once

#include <vector>

namespace contact_sheet {

struct Size {
  int width = 0;
  int height = 0;
};

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The sizes of one row's pictures as they are read.
struct RowPictures {
  Size input;
  Size output;
};

struct RowPlace {
  Box label;
  Box input;
  Box output;
};

struct SheetLayout {
  Size sheet;
  Box inputTitle;
  Box outputTitle;
  std::vector<RowPlace> rows;
};

inline constexpr int kMargin = 10;
inline constexpr int kTitleHeight = 34;
inline constexpr int kLabelWidth = 240;

// A picture of `picture`'s proportions, `tileWidth` wide (its height rounded to the
// nearest pixel, at least 1). A picture with no pixel gets no tile (0 x 0).
Size TileSize(Size picture, int tileWidth);

// The sheet for `rows`, each picture `tileWidth` pixels wide; the rows are as tall as the
// taller of their two tiles.
SheetLayout LayOut(const std::vector<RowPictures>& rows, int tileWidth);

}  // namespace contact_sheet
