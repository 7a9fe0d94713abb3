// A console program that drives the status area from its command line, for the console
// test that reads the screen back.
//
// Arguments run in order: "print:TEXT" writes a line to standard output, "init" calls
// InitConsole (exit 2 when standard output is no console), a decimal number draws that
// FW_STATUS.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "tuning/win32/console_screen.h"

int main(int argc, char** argv) {
  constexpr std::string_view kPrint = "print:";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kPrint.size()) == kPrint) {
      std::cout << argument.substr(kPrint.size()) << std::endl;
    } else if (argument == "init") {
      if (!gearbox::InitConsole()) {
        std::cerr << "no console" << std::endl;
        return 2;
      }
    } else {
      gearbox::ShowStatus(static_cast<gearbox::FW_STATUS>(std::strtoul(argv[i], nullptr, 10)));
    }
  }
  return 0;
}
