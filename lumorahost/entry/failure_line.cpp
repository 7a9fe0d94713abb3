// The installer's failure line.
#include "entry/failure_line.h"

#include <cwchar>
#include <iterator>

namespace entry {

uint32_t WriteFailure(std::wostream& out, const wchar_t* operation, uint32_t code) {
  // Eight digits and the terminator, all a 32-bit code can need: 1061 becomes 00000425.
  wchar_t digits[9];
  std::swprintf(digits, std::size(digits), L"%08lx", static_cast<unsigned long>(code));
  // The digits go in as text, so the caller's stream keeps its number base and fill.
  out << operation << L" failed w/err 0x" << digits << L"\n" << std::flush;
  return code;
}

}  // namespace entry
