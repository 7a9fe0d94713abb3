// Standard output of the diagnostic messages: narrow texts as they are, wide texts in the
// form of each build, chosen here once.
#include "diagnostics/standard_output.h"

#include <cstdio>

#ifdef _WIN32
#include "diagnostics/win32/standard_output.inc"
#else
#include "diagnostics/native/standard_output.inc"
#endif

namespace diagnostics {

void WriteStandardOutput(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace diagnostics
