// The console writer of gearbox's fixed texts.
#include "messages/print_message.h"

#include <exception>
#include <iostream>
#include <ostream>

namespace gearbox {

void WriteMessage(std::ostream& out, std::string_view text) {
  try {
    out << text;
    // A text that ends a line is flushed, so it shows before whatever comes next.
    if (!text.empty() && text.back() == '\n') out.flush();
  } catch (const std::exception& error) {
    out.clear();
    try {
      out << "a standard exception was caught, with message '" << error.what() << "'" << std::endl;
    } catch (const std::exception&) {
      // The stream refuses even the report; nothing else can be written to it.
      out.clear();
    }
  }
}

void PrintMessage(std::string_view text) { WriteMessage(std::cout, text); }

}  // namespace gearbox
