// The Windows system's own text for an error code, for the tools' messages.
#pragma once

#include <cstdint>
#include <string>

namespace tool_text::win32 {

// FormatMessageW's text for `code` (FORMAT_MESSAGE_FROM_SYSTEM | IGNORE_INSERTS, the
// default language), as one line without its line end, in the code page the console shows
// (the ANSI code page without a console); empty when the system has none.
std::string SystemText(uint32_t code);

// "error 5 (Access is denied.)", or "error 5" when the system has no text for it.
std::string SystemError(uint32_t code);

// An HRESULT: "error 0x80070005 (Access is denied.)" with the system's text (the system
// gives a Win32 code wrapped in an HRESULT that code's text); "error 0x88982F50" without.
std::string SystemHresult(uint32_t hresult);

}  // namespace tool_text::win32
