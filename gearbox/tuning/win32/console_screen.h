// The status area on the Win32 console of standard output, and the process-wide area
// that the tuning session draws into.
#pragma once

#include "tuning/console_area.h"

namespace gearbox {

// The console behind one output handle. The handle is standard output's and is not
// owned: it is never closed here.
class Win32ConsoleScreen final : public ConsoleScreen {
 public:
  explicit Win32ConsoleScreen(void* output = nullptr) : ConsoleOut(output) {}

  bool ReadInfo(ScreenBufferInfo& info) override;
  void MoveCursor(std::int16_t row) override;
  void WriteNewline() override;
  void WriteCharacters(std::int16_t row, const char* text, std::uint32_t count) override;

 private:
  void* ConsoleOut;
};

// Binds the process-wide area to the console of standard output; false when standard
// output is the invalid handle or not a console (redirected to a file or a pipe).
bool InitConsole();

// Draws `status` into the process-wide area (after a successful InitConsole).
void ShowStatus(FW_STATUS status);

}  // namespace gearbox
