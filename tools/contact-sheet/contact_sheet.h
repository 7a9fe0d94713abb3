// A contact sheet: every entry's input and output side by side in one picture, one row
// per entry with its label, each picture scaled to the tile width (sheet_layout.h).
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace contact_sheet {

struct Entry {
  std::string label;
  cv::Mat input;   // 8-bit BGR
  cv::Mat output;  // 8-bit BGR
};

// The sheet of `entries`: a dark background, the column titles "input" and "output", and
// each label in white in its row's label column, its words in lines that fit the column.
cv::Mat Compose(const std::vector<Entry>& entries, int tileWidth);

struct EntryFiles {
  std::string label;
  std::string input;
  std::string output;
};

// Reads each entry's two pictures, composes the sheet and writes it to `sheet` in the
// format of its name's extension (PNG for ".png"). False with `error` saying which file
// could not be read or written and why: the C library's code and text ("error 2 (No such
// file or directory)"), or OpenCV's reason; no sheet is left then.
bool WriteSheet(const std::vector<EntryFiles>& entries, int tileWidth, const std::string& sheet,
                std::string& error);

}  // namespace contact_sheet
