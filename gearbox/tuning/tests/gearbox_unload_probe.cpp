// A console host that loads gearbox.dll, runs a tuning session on itself, and checks where
// later Ctrl-C presses go: to gearbox's handler while the library is loaded, to the host's
// own handler once it is unloaded (a handler left behind would crash the host).
// Prints what it sees; exits 0 when everything went as it should.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "msvc_std_string.h"
#include "os/win32/unique_handle.h"
#include "win32/ucrt_runtime_heap.h"

namespace {

// One exit code for each way the probe can fail.
constexpr int kCannotLoad = 2;
constexpr int kTakenByProbeWhileLoaded = 3;
constexpr int kNotTakenByProbeAfterUnload = 4;
constexpr int kSessionFailed = 5;
constexpr int kNoCtrlC = 6;
constexpr int kHandlersDidNotReturn = 7;

// How long a Ctrl-C may take to come after the prompt, and the handlers to run.
constexpr DWORD kWaitMs = 20000;

// Set by the probe's first handler. Windows calls the handlers last-registered first, so
// this one runs only when every handler registered after it passed the Ctrl-C on.
HANDLE probeCtrlC = nullptr;
// Set by the probe's second handler, registered after the session and so called before
// any other: a Ctrl-C arrived. It keeps the thread the handlers run on, so that the probe
// can wait until the whole chain has run before it looks at where the Ctrl-C ended.
HANDLE ctrlCArrived = nullptr;
HANDLE handlerThread = nullptr;
DWORD handlerThreadError = 0;

BOOL WINAPI ProbeHandler(DWORD type) {
  if (type != CTRL_C_EVENT) return FALSE;
  ::SetEvent(probeCtrlC);
  return TRUE;
}

BOOL WINAPI ArrivalHandler(DWORD type) {
  if (type != CTRL_C_EVENT) return FALSE;
  handlerThread = ::OpenThread(SYNCHRONIZE, FALSE, ::GetCurrentThreadId());
  if (handlerThread == nullptr) handlerThreadError = ::GetLastError();
  ::SetEvent(ctrlCArrived);
  return FALSE;  // on to the handlers registered before this one
}

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

enum class CtrlC { kNone, kHandlersStuck, kReachedProbe, kStoppedBeforeProbe };

// Prompts for a Ctrl-C and tells where it went once every handler has run. A Ctrl-C that
// reached the probe's first handler earlier, unasked, counts as this one reaching it.
CtrlC AwaitCtrlC(const char* prompt) {
  Say(prompt);
  if (::WaitForSingleObject(ctrlCArrived, kWaitMs) != WAIT_OBJECT_0) return CtrlC::kNone;
  if (handlerThread == nullptr) {
    std::printf("probe: cannot open the handlers' thread (error %lu)\n", handlerThreadError);
    return CtrlC::kHandlersStuck;
  }
  const gearbox::UniqueKernelHandle thread(std::exchange(handlerThread, nullptr));
  if (::WaitForSingleObject(thread.get(), kWaitMs) != WAIT_OBJECT_0) return CtrlC::kHandlersStuck;
  return ::WaitForSingleObject(probeCtrlC, 0) == WAIT_OBJECT_0 ? CtrlC::kReachedProbe
                                                               : CtrlC::kStoppedBeforeProbe;
}

}  // namespace

int main() {
  probeCtrlC = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ctrlCArrived = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(ProbeHandler, TRUE);

  gearbox::UniqueModule library(::LoadLibraryA("gearbox.dll"));
  if (!library) {
    Say("probe: cannot load gearbox.dll");
    return kCannotLoad;
  }
  // std::string by value as Microsoft's compiler passes it.
  using TuneFn = int32_t (*)(msvc_string::StdStringRecord*, msvc_string::StdStringRecord*);
  auto tune = reinterpret_cast<TuneFn>(
      reinterpret_cast<void*>(::GetProcAddress(library.get(), "AutoPnPTuning")));
  if (tune == nullptr) {
    Say("probe: no AutoPnPTuning");
    return kCannotLoad;
  }
  msvc_string::UcrtRuntimeHeap heap;
  msvc_string::StdStringArgument name("gearbox_unload_probe.exe", heap);
  msvc_string::StdStringArgument csv("0", heap);
  if (!name.ok() || !csv.ok()) {
    Say("probe: no memory from ucrtbase.dll for the arguments");
    return kCannotLoad;
  }
  const int32_t result = tune(name.Pass(), csv.Pass());
  std::printf("probe: session returned %d\n", result);
  ::SetConsoleCtrlHandler(ArrivalHandler, TRUE);

  switch (AwaitCtrlC("probe: press Ctrl-C (gearbox loaded)")) {
    case CtrlC::kNone:
      Say("probe: no Ctrl-C arrived while gearbox is loaded");
      return kNoCtrlC;
    case CtrlC::kHandlersStuck:
      Say("probe: the Ctrl-C handlers did not return while gearbox is loaded");
      return kHandlersDidNotReturn;
    case CtrlC::kReachedProbe:
      Say("probe: taken by the probe while gearbox is loaded");
      return kTakenByProbeWhileLoaded;
    case CtrlC::kStoppedBeforeProbe:
      Say("probe: taken by gearbox");
      break;
  }

  library.reset();
  switch (AwaitCtrlC("probe: press Ctrl-C (gearbox unloaded)")) {
    case CtrlC::kNone:
      Say("probe: no Ctrl-C arrived after gearbox was unloaded");
      return kNoCtrlC;
    case CtrlC::kHandlersStuck:
      Say("probe: the Ctrl-C handlers did not return after gearbox was unloaded");
      return kHandlersDidNotReturn;
    case CtrlC::kStoppedBeforeProbe:
      Say("probe: the Ctrl-C stopped before the probe's handler after gearbox was unloaded");
      return kNotTakenByProbeAfterUnload;
    case CtrlC::kReachedProbe:
      Say("probe: taken by the probe");
      break;
  }
  return result == 0 ? 0 : kSessionFailed;
}
