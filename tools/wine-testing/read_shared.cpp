// read_shared FILE: writes FILE to standard output, opening it the way a log viewer does,
// letting other processes go on reading and writing it. For tests of files that another
// process still has open. Exits 1 when the file cannot be opened.
#include <windows.h>

#include <cstdio>

#include "unique_handle.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_shared FILE\n");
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
