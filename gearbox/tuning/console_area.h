// The console status area: a text buffer laid out in rows of the window's width and its
// drawing in place, reaching the console only through the ConsoleScreen interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tuning/fw_status.h"

namespace gearbox {

inline constexpr std::size_t kConsoleTextSize = 32768;
// The most characters the area holds; the last place of the buffer ends the text.
inline constexpr std::uint32_t kConsoleTextMax = kConsoleTextSize - 1;

struct ScreenBufferInfo {
  std::int16_t cursorRow = 0;
  std::int16_t windowWidth = 0;   // visible window's right column - left column + 1
  std::int16_t bufferHeight = 0;  // rows of the screen buffer, not of the window
};

// The console of standard output, as the status area uses it.
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;
  // False when standard output is not a console (redirected, or none).
  virtual bool ReadInfo(ScreenBufferInfo& info) = 0;
  virtual void MoveCursor(std::int16_t row) = 0;  // to column 0 of `row`
  // A newline written to standard output where the cursor is; at the last row it scrolls.
  virtual void WriteNewline() = 0;
  // `count` characters from column 0 of `row` on, leaving the colours as they are.
  virtual void WriteCharacters(std::int16_t row, const char* text, std::uint32_t count) = 0;
};

struct ConsoleState {
  std::array<char, kConsoleTextSize> ConsoleText{};
  std::uint32_t ConsoleTextLen = 0;
  std::uint32_t ConsolePrevLen = 0;
  std::int16_t ConsoleWidth = 0;
  std::int16_t ConsoleHeight = 0;
  std::int16_t ConsoleRow = 0;
  bool ConsoleFirstDraw = true;
};

// Binds the area to `screen`: false when it is no console; otherwise the area starts
// at the cursor's row, its first draw is rearmed and the text is emptied.
bool InitConsole(ConsoleState& state, ConsoleScreen& screen);

// Formats into the text after what it holds; cut at the buffer's end.
void ConsoleAppend(ConsoleState& state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// ConsoleAppend, then blanks to the end of the row (a whole row when the text already
// ends on a row boundary). Needs the width of a successful InitConsole.
void ConsoleAppendLine(ConsoleState& state, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Draws the text of `status` into the area, in place of the previous one; a status
// without a text changes nothing. Needs a successful InitConsole.
void ShowStatus(ConsoleState& state, ConsoleScreen& screen, FW_STATUS status);

}  // namespace gearbox
