// The installer's failure line, "<operation> failed w/err 0x<code>", the code in eight
// hexadecimal digits.
#pragma once

#include <cstdint>
#include <ostream>

namespace entry {

// Writes the line for `operation` failing with the system error `code` and hands the code
// back, so a failing step can end with `return WriteFailure(...)`.
uint32_t WriteFailure(std::wostream& out, const wchar_t* operation, uint32_t code);

}  // namespace entry
