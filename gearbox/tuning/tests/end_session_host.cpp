// A console host as a game is one: it has loaded user32.dll, so the system tells it of a
// sign-out or a shutdown through top-level windows only, never through its console control
// handler. It loads gearbox.dll and runs a tuning session for the target named on its
// command line, with the CSV switch given, then prints the session's result.
//   gearbox_end_session_host TARGET.exe CSV_SWITCH
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "msvc_std_string.h"
#include "os/win32/unique_handle.h"
#include "win32/ucrt_runtime_heap.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: gearbox_end_session_host TARGET.exe CSV_SWITCH\n");
    return 2;
  }
  const gearbox::UniqueModule user32(::LoadLibraryW(L"user32.dll"));
  const gearbox::UniqueModule library(::LoadLibraryW(L"gearbox.dll"));
  if (!user32 || !library) {
    std::printf("host: cannot load user32.dll or gearbox.dll\n");
    return 3;
  }
  // std::string by value as Microsoft's compiler passes it.
  using TuneFn = int32_t (*)(msvc_string::StdStringRecord*, msvc_string::StdStringRecord*);
  auto tune = reinterpret_cast<TuneFn>(
      reinterpret_cast<void*>(::GetProcAddress(library.get(), "AutoPnPTuning")));
  if (tune == nullptr) {
    std::printf("host: no AutoPnPTuning\n");
    return 3;
  }
  msvc_string::UcrtRuntimeHeap heap;
  msvc_string::StdStringArgument name(argv[1], heap);
  msvc_string::StdStringArgument csv(argv[2], heap);
  if (!name.ok() || !csv.ok()) {
    std::printf("host: no memory from ucrtbase.dll for the arguments\n");
    return 3;
  }
  const int32_t result = tune(name.Pass(), csv.Pass());
  std::printf("host: AutoPnPTuning returned %d\n", static_cast<int>(result));
  std::fflush(stdout);
  return result == 0 ? 0 : 1;
}
