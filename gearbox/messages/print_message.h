// The console writer of gearbox's fixed texts.
#pragma once

#include <iosfwd>
#include <string_view>

namespace gearbox {

// Writes `text` unchanged to `out`, flushed when it ends with a newline. When the write raises a
// standard exception (a stream whose exception mask asks for that), it writes "a standard exception
// was caught, with message '<what>'" and a line end instead.
void WriteMessage(std::ostream& out, std::string_view text);

// WriteMessage to standard output.
void PrintMessage(std::string_view text);

}  // namespace gearbox
