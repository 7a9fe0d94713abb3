// A Windows program that only sleeps, the reference of the idle service's wake-ups under
// Wine (scripts/bench_wine_power.sh): it says it is ready and waits for the end of its
// standard input, doing nothing else.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("only sleeps: ready\n");
  std::fflush(stdout);
  char buffer[64];
  DWORD got = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
         got > 0) {
  }
  return 0;
}
