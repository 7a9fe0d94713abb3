// A small console screen buffer for the status area's tests: rows of characters, a
// cursor, scrolling when a newline is written at the last row.
#pragma once

#include <string>
#include <vector>

#include "tuning/console_area.h"

namespace gearbox {

class ScreenModel final : public ConsoleScreen {
 public:
  ScreenModel(int columns, int height) : width(columns), rows(height, std::string(columns, ' ')) {}

  bool ReadInfo(ScreenBufferInfo& info) override {
    if (!isConsole) return false;
    info.cursorRow = static_cast<std::int16_t>(cursorRow);
    info.windowWidth = static_cast<std::int16_t>(width);
    info.bufferHeight = static_cast<std::int16_t>(rows.size());
    return true;
  }
  void MoveCursor(std::int16_t row) override { cursorRow = row; }
  void WriteNewline() override {
    ++newlines;
    if (cursorRow == Height() - 1) {
      rows.erase(rows.begin());
      rows.emplace_back(width, ' ');
    } else {
      ++cursorRow;
    }
  }
  // Runs on across rows and stops at the buffer's end, like the console's own call.
  void WriteCharacters(std::int16_t row, const char* text, std::uint32_t count) override {
    ++writes;
    lastWriteCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
      const int at = row + static_cast<int>(i) / width;
      if (at < 0 || at >= Height()) return;
      rows[at][i % width] = text[i];
    }
  }

  // Ordinary output at the cursor, one line per element.
  void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      rows[cursorRow].replace(0, line.size(), line);
      WriteNewline();
    }
    newlines = 0;
  }
  // A row with its trailing blanks removed.
  std::string Row(int row) const {
    const std::string& text = rows[row];
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int Height() const { return static_cast<int>(rows.size()); }

  int width;
  std::vector<std::string> rows;
  int cursorRow = 0;
  bool isConsole = true;
  int newlines = 0;
  int writes = 0;
  std::uint32_t lastWriteCount = 0;
};

}  // namespace gearbox
