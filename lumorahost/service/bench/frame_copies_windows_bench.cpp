// The frame's copies as the Windows build makes them, the yardstick of the service's
// processor time under Wine (scripts/bench_wine_power.sh measures this process from
// outside): each time it has said it is ready, a line on its standard input starts a pass of
// the copies of a stream's counts at the stream's pace, first as the service makes them
// (its scaler for the SDK's picture and back), then as plain copies. The copies run on a
// thread named frame_copies, which says when its pass is done and waits for the next line
// before it ends, so that its cost can be read; the program ends with its standard input.
//   frame_copies_windows_bench WIDTHxHEIGHT REQUESTS HANDED_OVER PROCESSED FPS
#include <windows.h>

#include <cstdio>

#include "service/bench/frame_copies.h"

// In kernel32 since Windows 10 1607; MinGW's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI
    SetThreadDescription(HANDLE thread, PCWSTR description);

namespace {

bool ReadSomething(HANDLE input) {
  char buffer[64];
  DWORD got = 0;
  return ::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, fps = 0;
  unsigned long long requests = 0, handed = 0, processed = 0;
  if (argc != 6 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 ||
      std::sscanf(argv[2], "%llu", &requests) != 1 || std::sscanf(argv[3], "%llu", &handed) != 1 ||
      std::sscanf(argv[4], "%llu", &processed) != 1 || std::sscanf(argv[5], "%d", &fps) != 1 ||
      width <= 0 || height <= 0 || fps <= 0) {
    std::fprintf(stderr,
                 "usage: frame_copies_windows_bench WIDTHxHEIGHT REQUESTS HANDED_OVER PROCESSED "
                 "FPS\n");
    return 2;
  }
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  for (const auto kind :
       {service::bench::ScaledCopies::ByTheScaler, service::bench::ScaledCopies::Plain}) {
    service::bench::FrameCopies copies(width, height, {requests, handed, processed}, kind);
    const char* const pass = kind == service::bench::ScaledCopies::Plain ? "plain" : "scaler";
    std::printf("frame copies: ready for the %s pass\n", pass);
    std::fflush(stdout);
    if (!ReadSomething(input)) return 0;
    service::bench::RunCopies(
        copies, requests, fps,
        [] { ::SetThreadDescription(::GetCurrentThread(), L"frame_copies"); },
        [&] {
          // Measured from outside while it still runs.
          std::printf("frame copies: %s done, %llu bytes\n", pass,
                      static_cast<unsigned long long>(copies.WrittenBytes()));
          std::fflush(stdout);
          ReadSomething(input);
        });
  }
  while (ReadSomething(input)) {
  }
  return 0;
}
