// lumora-ctl: the state of the Lumora effects service, its effect selection, and its rates.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ctl_command_line.h"
#include "ctl_messages.h"
#include "effect_words.h"
#include "status_lines.h"
#include "unique_handle.h"
#include "win32/system_access.h"
#include "win32/system_error_text.h"

namespace {

using namespace lumora_ctl;

// Set by Ctrl-C; ends `watch` at its next second, or at once through the event.
HANDLE ctrlC = nullptr;

// Runs one command per start and reports its outcome in the exit code. main has the arguments
// parsed first, then hands over to Status, Effects or Watch, which take their data from the win32
// functions and their wording from the shared formatters. Output goes to stdout, while usage and
// write errors go to stderr. Windows calls this handler on a thread of its own, so it does no more
// than signal the event that Watch waits on.
BOOL WINAPI OnConsoleControl(DWORD event) {
  // FALSE passes other events, such as closing the console, on to the default handling.
  if (event != CTRL_C_EVENT) return FALSE;
  ::SetEvent(ctrlC);
  // TRUE keeps the default handler from ending the process, so Watch can return kExitDone itself.
  return TRUE;
}

// The clock of the record's times.
uint64_t MonotonicMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

int Status() {
  const win32::LiveStateRead read = win32::ReadLiveState();
  std::fputs(StatusLines(win32::ServiceState(), read.record, read.absent, MonotonicMs()).c_str(),
             stdout);
  return read.record ? kExitDone : kExitNoLiveState;
}

int Effects(const std::vector<std::string>& names) {
  const ParsedEffects parsed = ParseEffects(names);
  if (!parsed.ok) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return kExitUsage;
  }
  bool created = false;
  if (const uint32_t error = win32::WriteSelection(parsed.word, created)) {
    std::fprintf(stderr, "%s\n",
                 SelectionWriteFailure(error, tool_text::win32::SystemError(error)).c_str());
    return static_cast<int>(error);
  }
  if (created) {
    std::printf(
        "HKLM\\%s was missing: created it (a service that started before it existed "
        "waits for it)\n",
        kEffectsKey);
  }
  std::printf("KoSDKEffectEnum = 0x%x: %s\n", parsed.word, DescribeSelection(parsed.word).c_str());
  return kExitDone;
}

int Watch(uint64_t count) {
  win32_handles::UniqueKernelHandle interrupted(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!interrupted) {
    const DWORD error = ::GetLastError();
    std::fprintf(stderr, "lumora-ctl: cannot create the event that Ctrl-C sets: %s\n",
                 tool_text::win32::SystemError(error).c_str());
    return static_cast<int>(error);
  }
  ctrlC = interrupted.get();
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  win32::LiveStateRead before = win32::ReadLiveState();
  if (!before.record) {
    std::printf("live state: %s\n", before.absent.c_str());
    return kExitNoLiveState;
  }
  ULONGLONG beforeMs = ::GetTickCount64();
  for (uint64_t lines = 0; count == 0 || lines < count; ++lines) {
    if (::WaitForSingleObject(ctrlC, 1000) == WAIT_OBJECT_0) break;
    const win32::LiveStateRead after = win32::ReadLiveState();
    const ULONGLONG afterMs = ::GetTickCount64();
    if (!after.record) {
      std::printf("live state: %s\n", after.absent.c_str());
      return kExitNoLiveState;
    }
    std::printf("%s\n",
                RateLine(*before.record, *after.record, afterMs - beforeMs, MonotonicMs()).c_str());
    std::fflush(stdout);
    before = after;
    beforeMs = afterMs;
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  const Command command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.kind) {
    case CommandKind::Help:
      std::fputs(kUsage, stdout);
      return kExitDone;
    case CommandKind::Version:
      std::printf("lumora-ctl %s\n", LUMORA_VERSION);
      return kExitDone;
    case CommandKind::Status:
      return Status();
    case CommandKind::Effects:
      return Effects(command.effects);
    case CommandKind::Watch:
      return Watch(command.count);
    case CommandKind::Invalid:
      break;
  }
  std::fprintf(stderr, "%s\n", command.error.c_str());
  return kExitUsage;
}
