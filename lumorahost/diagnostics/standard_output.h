// Standard output of the diagnostic messages, written unchanged and flushed so that the
// lines of all threads appear in the order they were written.
#pragma once

namespace diagnostics {

void WriteStandardOutput(const char* text);
// A wide text reaches standard output as narrow bytes: converted by the C runtime's wide
// output on Windows, character by character in the native build (a character with no
// narrow form becomes '?').
void WriteStandardOutput(const wchar_t* text);

}  // namespace diagnostics
