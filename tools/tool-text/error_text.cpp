// Error codes in words.
#include "error_text.h"

#include <cstdio>
#include <cstring>

namespace tool_text {

std::string OneLine(std::string_view text) {
  std::string line;
  bool space = false;  // a space or line end seen since the last word's character
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
      space = true;
      continue;
    }
    if (space && !line.empty()) line += ' ';
    space = false;
    line += c;
  }
  return line;
}

std::string DescribedError(uint32_t code, std::string_view text) {
  std::string described = "error " + std::to_string(code);
  const std::string line = OneLine(text);
  if (!line.empty()) described += " (" + line + ")";
  return described;
}

std::string DescribedHresult(uint32_t hresult, std::string_view text) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%08X", static_cast<unsigned>(hresult));
  std::string described = std::string("error ") + digits;
  const std::string line = OneLine(text);
  if (!line.empty()) described += " (" + line + ")";
  return described;
}

std::string ErrnoError(int error) {
  const char* text = error != 0 ? std::strerror(error) : nullptr;
  return DescribedError(static_cast<uint32_t>(error), text != nullptr ? text : "");
}

}  // namespace tool_text
