// Draws the statuses given on the command line (decimal FW_STATUS values) into the
// console status area, between a line of output above and one below, for the console
// test that reads the screen back. Exits 2 when standard output is no console.
#include <cstdlib>
#include <iostream>

#include "win32/console_screen.h"

int main(int argc, char** argv) {
  std::cout << "above the area" << std::endl;
  if (!gearbox::InitConsole()) {
    std::cerr << "no console" << std::endl;
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    gearbox::ShowStatus(static_cast<gearbox::FW_STATUS>(std::strtoul(argv[i], nullptr, 10)));
  }
  std::cout << "done" << std::endl;
  return 0;
}
