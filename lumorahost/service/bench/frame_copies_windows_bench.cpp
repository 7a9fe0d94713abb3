// The frame's copies as the Windows build makes them, the yardstick of the service's
// processor time under Wine (scripts/bench_wine_power.sh measures this process from
// outside). Each time it says it is ready, a line on its standard input, "scaler REQUESTS
// HANDED_OVER PROCESSED" or "plain ...", runs a block of a stream's copies with those
// counts at the stream's pace, the scaled copies made by the service's scaler or plainly.
// The copies run on a thread named frame_copies, which says when the block is done and
// waits for one more line before it ends, so that its cost can be read. The program ends
// with its standard input.
//   frame_copies_windows_bench WIDTHxHEIGHT FPS
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "service/bench/frame_copies.h"

// In kernel32 since Windows 10 1607; MinGW's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI
    SetThreadDescription(HANDLE thread, PCWSTR description);

namespace {

// One read of the standard input as a line of text; false at its end.
bool ReadLine(HANDLE input, char (&line)[128]) {
  DWORD got = 0;
  if (!::ReadFile(input, line, sizeof line - 1, &got, nullptr) || got == 0) return false;
  line[got] = '\0';
  return true;
}

void Say(const char* text) {
  std::printf("frame copies: %s\n", text);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, fps = 0;
  if (argc != 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 ||
      std::sscanf(argv[2], "%d", &fps) != 1 || width <= 0 || height <= 0 || fps <= 0) {
    std::fprintf(stderr, "usage: frame_copies_windows_bench WIDTHxHEIGHT FPS\n");
    return 2;
  }
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  char line[128];
  for (Say("ready"); ReadLine(input, line); Say("ready")) {
    char kind[16] = {};
    unsigned long long requests = 0, handed = 0, processed = 0;
    if (std::sscanf(line, "%15s %llu %llu %llu", kind, &requests, &handed, &processed) != 4 ||
        (std::strcmp(kind, "scaler") != 0 && std::strcmp(kind, "plain") != 0)) {
      Say("a block is \"scaler|plain REQUESTS HANDED_OVER PROCESSED\"");
      continue;
    }
    service::bench::FrameCopies copies(width, height, {requests, handed, processed},
                                       std::strcmp(kind, "plain") == 0
                                           ? service::bench::ScaledCopies::Plain
                                           : service::bench::ScaledCopies::ByTheScaler);
    service::bench::RunCopies(
        copies, requests, fps,
        [] { ::SetThreadDescription(::GetCurrentThread(), L"frame_copies"); },
        [&] {
          Say("done");  // measured from outside while its thread still runs
          ReadLine(input, line);
        });
  }
  return 0;
}
