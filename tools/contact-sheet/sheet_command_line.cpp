// Parsing contact-sheet's command line.
#include "sheet_command_line.h"

#include <cerrno>
#include <cstdlib>

#include "command_words.h"

namespace contact_sheet {

const char kUsage[] =
    "usage: contact-sheet [--width PIXELS] SHEET.png LABEL INPUT.png OUTPUT.png "
    "[LABEL INPUT.png OUTPUT.png]...\n"
    "       contact-sheet --help | -h | /?\n"
    "One picture with a row per LABEL, its input and its output side by side, each scaled to\n"
    "PIXELS wide (16 to 4096, default 480); the sheet's format follows its name's extension.\n"
    "--width is taken in any letter case. Exit code: 0 written; 1 a picture that cannot be\n"
    "read or a sheet that cannot be written, said with the system's or OpenCV's reason; 2 a\n"
    "bad command line.\n";

namespace {

SheetCommand Invalid(std::string error) {
  SheetCommand command;
  command.error = std::move(error);
  return command;
}

// The width's text as a number within the bounds, else 0.
int WidthOf(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const long width = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || width < kSmallestWidth || width > kLargestWidth) return 0;
  return static_cast<int>(width);
}

}  // namespace

SheetCommand ParseCommandLine(const std::vector<std::string>& args) {
  if (!args.empty() && tool_text::IsHelpSwitch(args.front())) {
    SheetCommand help;
    help.kind = SheetCommand::Kind::Help;
    return help;
  }
  SheetCommand command;
  size_t at = 0;
  if (!args.empty() && tool_text::SameWord(args.front(), "--width")) {
    if (args.size() < 2) return Invalid(args.front() + " needs a value");
    command.width = WidthOf(args[1]);
    if (command.width == 0) {
      return Invalid(args.front() + " takes a whole number of pixels from " +
                     std::to_string(kSmallestWidth) + " to " + std::to_string(kLargestWidth) +
                     ", not \"" + args[1] + "\"");
    }
    at = 2;
  }
  if (at == args.size()) return Invalid("no sheet given");
  command.sheet = args[at++];
  const size_t rest = args.size() - at;
  if (rest == 0) return Invalid("no row given: each row is LABEL INPUT.png OUTPUT.png");
  if (rest % 3 != 0) {
    return Invalid(std::to_string(rest) +
                   " arguments after the sheet make no whole rows: each row is LABEL INPUT.png "
                   "OUTPUT.png");
  }
  for (; at < args.size(); at += 3)
    command.entries.push_back({args[at], args[at + 1], args[at + 2]});
  command.kind = SheetCommand::Kind::Write;
  return command;
}

}  // namespace contact_sheet
