// FormatMessageW's text for error codes.
#include "win32/system_error_text.h"

#include <windows.h>

#include "error_text.h"

namespace tool_text::win32 {

namespace {

std::string Narrow(const wchar_t* text, int length) {
  const UINT codePage = ::GetConsoleOutputCP() != 0 ? ::GetConsoleOutputCP() : CP_ACP;
  const int bytes = ::WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return "";
  std::string narrow(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(codePage, 0, text, length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::string SystemText(uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "";
  const std::string narrow = Narrow(text, static_cast<int>(length));
  ::LocalFree(text);
  return OneLine(narrow);
}

std::string SystemError(uint32_t code) { return DescribedError(code, SystemText(code)); }

std::string SystemHresult(uint32_t hresult) {
  return DescribedHresult(hresult, SystemText(hresult));
}

}  // namespace tool_text::win32
