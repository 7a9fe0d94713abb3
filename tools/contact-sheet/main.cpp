// contact-sheet [--width PIXELS] SHEET.png LABEL INPUT.png OUTPUT.png [LABEL INPUT.png
// OUTPUT.png]...: one picture with a row per LABEL, its input and its output side by side,
// each scaled to PIXELS wide (480 when not given). Exit code 0 written, 1 a picture that
// cannot be read or a sheet that cannot be written, 2 a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contact_sheet.h"

namespace {

constexpr int kDefaultWidth = 480;
constexpr int kSmallestWidth = 16;
constexpr int kLargestWidth = 4096;

int Usage() {
  std::fputs(
      "usage: contact-sheet [--width PIXELS] SHEET.png LABEL INPUT.png OUTPUT.png "
      "[LABEL INPUT.png OUTPUT.png]...\n",
      stderr);
  return 2;
}

// The width's text as a number within the bounds, else 0.
int WidthOf(const std::string& text) {
  char* end = nullptr;
  const long width = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || width < kSmallestWidth || width > kLargestWidth) return 0;
  return static_cast<int>(width);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int width = kDefaultWidth;
  if (!args.empty() && args.front() == "--width") {
    if (args.size() < 2 || (width = WidthOf(args[1])) == 0) return Usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 4 || (args.size() - 1) % 3 != 0) return Usage();
  std::vector<contact_sheet::EntryFiles> entries;
  for (size_t i = 1; i < args.size(); i += 3)
    entries.push_back({args[i], args[i + 1], args[i + 2]});
  std::string error;
  if (!contact_sheet::WriteSheet(entries, width, args.front(), error)) {
    std::fprintf(stderr, "contact-sheet: %s\n", error.c_str());
    return 1;
  }
  std::printf("contact-sheet: %zu rows, written to %s\n", entries.size(), args.front().c_str());
  return 0;
}
