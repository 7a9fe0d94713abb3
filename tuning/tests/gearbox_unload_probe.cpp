// A console host that loads gearbox.dll, runs a tuning session on itself, and checks where
// later Ctrl-C presses go: to gearbox's handler while the library is loaded, to the host's
// own handler once it is unloaded (a handler left behind would crash the host).
// Prints what it sees; exits 0 when everything went as it should.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

HANDLE probeCtrlC = nullptr;

BOOL WINAPI ProbeHandler(DWORD type) {
  if (type != CTRL_C_EVENT) return FALSE;
  ::SetEvent(probeCtrlC);
  return TRUE;
}

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

}  // namespace

int main() {
  probeCtrlC = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(ProbeHandler, TRUE);

  HMODULE gearbox = ::LoadLibraryA("gearbox.dll");
  if (gearbox == nullptr) {
    Say("probe: cannot load gearbox.dll");
    return 2;
  }
  using TuneFn = int32_t (*)(std::string, std::string);
  auto tune =
      reinterpret_cast<TuneFn>(reinterpret_cast<void*>(::GetProcAddress(gearbox, "AutoPnPTuning")));
  if (tune == nullptr) {
    Say("probe: no AutoPnPTuning");
    return 2;
  }
  const int32_t result = tune("gearbox_unload_probe.exe", "0");
  std::printf("probe: session returned %d\n", result);
  Say("probe: press Ctrl-C (gearbox loaded)");
  if (::WaitForSingleObject(probeCtrlC, 6000) == WAIT_OBJECT_0) {
    Say("probe: taken by the probe while gearbox is loaded");
    return 3;
  }
  Say("probe: taken by gearbox");

  ::FreeLibrary(gearbox);
  Say("probe: press Ctrl-C (gearbox unloaded)");
  if (::WaitForSingleObject(probeCtrlC, 20000) != WAIT_OBJECT_0) {
    Say("probe: no Ctrl-C reached the probe");
    return 4;
  }
  Say("probe: taken by the probe");
  return result == 0 ? 0 : 5;
}
