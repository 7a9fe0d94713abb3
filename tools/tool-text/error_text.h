// Error codes in words, for the tools' messages: "error 5 (Access is denied.)", the code
// beside the system's own text for it. The forms and the C library's text here are OS-free;
// the Windows system's text is in win32/system_error_text.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tool_text {

// `text` as one line: line ends and the spaces around them folded into one space, and
// none left at either end ("Access is denied.\r\n" gives "Access is denied.").
std::string OneLine(std::string_view text);

// "error 5 (Access is denied.)"; "error 5" when `text` is empty (the system has none).
std::string DescribedError(uint32_t code, std::string_view text);

// An HRESULT as "error 0x80070005 (Access is denied.)", "error 0x88982F50" without text.
std::string DescribedHresult(uint32_t hresult, std::string_view text);

// A C library error (errno) with its text from strerror: "error 2 (No such file or
// directory)".
std::string ErrnoError(int error);

}  // namespace tool_text
