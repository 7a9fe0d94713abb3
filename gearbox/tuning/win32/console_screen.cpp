// The status area on the Win32 console: screen buffer information, cursor moves and
// character output that leaves the colours alone.
#include "tuning/win32/console_screen.h"

#include <windows.h>

#include <iostream>
#include <ostream>

namespace gearbox {
namespace {

// Binds one console state to one screen for the whole process. InitConsole wraps the standard
// output handle in the screen and initialises the state through it; ShowStatus then draws with the
// same pair, so it relies on that earlier binding.
struct ProcessConsole {
  ConsoleState state;
  Win32ConsoleScreen screen;
};

ProcessConsole& TheConsole() {
  static ProcessConsole console;
  return console;
}

}  // namespace

bool Win32ConsoleScreen::ReadInfo(ScreenBufferInfo& info) {
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  // Fails when the handle is not a console screen buffer, leaving `info` untouched.
  if (!GetConsoleScreenBufferInfo(ConsoleOut, &buffer)) return false;
  info.cursorRow = buffer.dwCursorPosition.Y;
  // Window edges are inclusive, hence the + 1: Left 0 and Right 119 give a width of 120.
  info.windowWidth = static_cast<std::int16_t>(buffer.srWindow.Right - buffer.srWindow.Left + 1);
  info.bufferHeight = buffer.dwSize.Y;
  return true;
}

void Win32ConsoleScreen::MoveCursor(std::int16_t row) {
  SetConsoleCursorPosition(ConsoleOut, COORD{0, row});
}

void Win32ConsoleScreen::WriteNewline() { std::cout << std::endl; }

void Win32ConsoleScreen::WriteCharacters(std::int16_t row, const char* text, std::uint32_t count) {
  DWORD written = 0;
  // Writes cells directly at column 0, without moving the cursor or changing attributes.
  WriteConsoleOutputCharacterA(ConsoleOut, text, count, COORD{0, row}, &written);
}

bool InitConsole() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == INVALID_HANDLE_VALUE) return false;
  ProcessConsole& console = TheConsole();
  console.screen = Win32ConsoleScreen(output);
  return InitConsole(console.state, console.screen);
}

void ShowStatus(FW_STATUS status) {
  ProcessConsole& console = TheConsole();
  ShowStatus(console.state, console.screen, status);
}

}  // namespace gearbox
