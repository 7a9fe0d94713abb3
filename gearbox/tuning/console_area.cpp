// The console status area's layout: padding to whole rows, blanking what is left of a
// longer earlier text, and scrolling so the area fits above the buffer's last row.
#include "tuning/console_area.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace gearbox {
namespace {

void AppendFormatted(ConsoleState& state, const char* format, std::va_list args) {
  const std::uint32_t length = state.ConsoleTextLen;
  const int written =
      std::vsnprintf(state.ConsoleText.data() + length, kConsoleTextSize - length, format, args);
  if (written > 0) {
    state.ConsoleTextLen = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{length} + written, kConsoleTextMax));
  }
}

void PadToRowEnd(ConsoleState& state) {
  const std::uint32_t width = static_cast<std::uint32_t>(state.ConsoleWidth);
  const std::uint32_t pad =
      std::min(width - state.ConsoleTextLen % width, kConsoleTextMax - state.ConsoleTextLen);
  std::fill_n(state.ConsoleText.begin() + state.ConsoleTextLen, pad, ' ');
  state.ConsoleTextLen += pad;
}

}  // namespace

bool InitConsole(ConsoleState& state, ConsoleScreen& screen) {
  ScreenBufferInfo info;
  if (!screen.ReadInfo(info)) return false;
  state.ConsoleRow = info.cursorRow;
  state.ConsoleWidth = info.windowWidth;
  state.ConsoleHeight = info.bufferHeight;
  state.ConsoleFirstDraw = true;
  state.ConsoleTextLen = 0;
  state.ConsolePrevLen = 0;
  return true;
}

void ConsoleAppend(ConsoleState& state, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  AppendFormatted(state, format, args);
  va_end(args);
}

void ConsoleAppendLine(ConsoleState& state, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  AppendFormatted(state, format, args);
  va_end(args);
  PadToRowEnd(state);
}

void ShowStatus(ConsoleState& state, ConsoleScreen& screen, FW_STATUS status) {
  const char* text = StatusText(status);
  if (text == nullptr) return;
  ConsoleAppendLine(state, "%s", text);

  const std::uint32_t length = state.ConsoleTextLen;
  const int lines = static_cast<int>(length / static_cast<std::uint32_t>(state.ConsoleWidth));
  std::uint32_t count = length;
  if (state.ConsoleFirstDraw) {
    // Other output may have moved the cursor since InitConsole; a failed read keeps the
    // row InitConsole saw.
    state.ConsoleFirstDraw = false;
    ScreenBufferInfo info;
    if (screen.ReadInfo(info)) state.ConsoleRow = info.cursorRow;
  } else if (length < state.ConsolePrevLen) {
    std::fill(state.ConsoleText.begin() + length, state.ConsoleText.begin() + state.ConsolePrevLen,
              ' ');
    count = state.ConsolePrevLen;
  }

  while (state.ConsoleRow > state.ConsoleHeight - lines) {
    screen.MoveCursor(static_cast<std::int16_t>(state.ConsoleHeight - 1));
    screen.WriteNewline();
    --state.ConsoleRow;
  }
  screen.WriteCharacters(state.ConsoleRow, state.ConsoleText.data(), count);
  screen.MoveCursor(static_cast<std::int16_t>(state.ConsoleRow + lines));

  // The user may have resized the window since the last draw.
  ScreenBufferInfo info;
  if (screen.ReadInfo(info)) {
    state.ConsoleWidth = info.windowWidth;
    state.ConsoleHeight = info.bufferHeight;
  }
  state.ConsoleTextLen = 0;
  state.ConsolePrevLen = length;
}

}  // namespace gearbox
