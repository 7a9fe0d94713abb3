// Standard output of the diagnostic messages.
#include "diagnostics/standard_output.h"

#include <climits>
#include <cstdio>
#include <cwchar>

namespace diagnostics {

void WriteStandardOutput(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

#ifdef _WIN32
void WriteStandardOutput(const wchar_t* text) {
  std::fputws(text, stdout);
  std::fflush(stdout);
}
#else
// glibc gives a stream one orientation for good, and the narrow messages use stdout as a
// byte stream, so wide texts are converted here.
void WriteStandardOutput(const wchar_t* text) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    const size_t count = std::wcrtomb(bytes, *c, &state);
    if (count == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};
      std::fputc('?', stdout);
    } else {
      std::fwrite(bytes, 1, count, stdout);
    }
  }
  std::fflush(stdout);
}
#endif

}  // namespace diagnostics
