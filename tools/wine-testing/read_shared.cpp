// read_shared FILE: writes FILE to standard output, opening it the way a log viewer does,
// letting other processes go on reading and writing it. For tests of files that another
// process still has open. Exits 1 when the file cannot be opened, 2 for a bad command line;
// --help, -h and /? print the usage on standard output.
#include <windows.h>

#include <cstdio>

#include "command_words.h"
#include "unique_handle.h"

namespace {

constexpr char kUsage[] =
    "usage: read_shared FILE\n"
    "       read_shared --help | -h | /?\n"
    "Writes FILE to standard output, sharing it with the processes that read and write it.\n"
    "Exit code: 0 written, 1 the file cannot be opened, 2 a bad command line.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && tool_text::IsHelpSwitch(argv[1])) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const win32_handles::UniqueFileHandle file(
      ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    std::fprintf(stderr, "read_shared: cannot open %s (error %lu)\n", argv[1], ::GetLastError());
    return 1;
  }
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    std::fwrite(buffer, 1, got, stdout);
  return 0;
}
