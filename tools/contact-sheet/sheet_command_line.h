// contact-sheet's command line: [--width PIXELS] SHEET.png, then LABEL INPUT.png OUTPUT.png
// for each row; or a help switch as its first argument.
#pragma once

#include <string>
#include <vector>

#include "contact_sheet.h"

namespace contact_sheet {

inline constexpr int kDefaultWidth = 480;
inline constexpr int kSmallestWidth = 16;
inline constexpr int kLargestWidth = 4096;

// Exit codes.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitFailed = 1;  // a picture that cannot be read, a sheet not written
inline constexpr int kExitUsage = 2;   // a bad command line

struct SheetCommand {
  enum class Kind { Write, Help, Invalid };
  Kind kind = Kind::Invalid;
  int width = kDefaultWidth;
  std::string sheet;
  std::vector<EntryFiles> entries;
  std::string error;  // for Invalid: what is wrong, one line
};

// `args` without the program name. The option's name in any letter case; the labels and
// the files as they are given.
SheetCommand ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace contact_sheet
