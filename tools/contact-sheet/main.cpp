// contact-sheet [--width PIXELS] SHEET.png LABEL INPUT.png OUTPUT.png [LABEL INPUT.png
// OUTPUT.png]...: one picture with a row per LABEL, its input and its output side by side,
// each scaled to PIXELS wide (480 when not given). --help, -h or /? prints the usage on
// standard output. Exit code 0 written, 1 a picture that cannot be read or a sheet that
// cannot be written, 2 a bad command line (said on standard error, with the usage).
#include <cstdio>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "sheet_command_line.h"

int main(int argc, char** argv) {
  using contact_sheet::SheetCommand;
  const SheetCommand command =
      contact_sheet::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.kind) {
    case SheetCommand::Kind::Help:
      std::fputs(contact_sheet::kUsage, stdout);
      return contact_sheet::kExitWritten;
    case SheetCommand::Kind::Invalid:
      std::fprintf(stderr, "contact-sheet: %s\n%s", command.error.c_str(), contact_sheet::kUsage);
      return contact_sheet::kExitUsage;
    case SheetCommand::Kind::Write:
      break;
  }
  std::string error;
  if (!contact_sheet::WriteSheet(command.entries, command.width, command.sheet, error)) {
    std::fprintf(stderr, "contact-sheet: %s\n", error.c_str());
    return contact_sheet::kExitFailed;
  }
  std::printf("contact-sheet: %zu rows, written to %s\n", command.entries.size(),
              command.sheet.c_str());
  return contact_sheet::kExitWritten;
}
