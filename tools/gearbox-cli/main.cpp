// gearbox-cli: a host application for gearbox.dll. Loads the library by name, calls one
// export through GetProcAddress, prints the value read and exits with the export's result;
// when the export fails, a line of its own on standard error, after gearbox.dll's lines,
// says what was refused and the range allowed.
// AutoPnPTuning gets its arguments as a host built by Microsoft's compiler passes them.
// The replay of a tuning log runs the controller linked in and loads no library.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli_args.h"
#include "export_failure.h"
#include "msvc_std_string.h"
#include "replay_command.h"
#include "unique_handle.h"
#include "win32/system_error_text.h"
#include "win32/ucrt_runtime_heap.h"

namespace {

using gearbox_cli::Action;

// Carries out one command per process: main parses the words, handles help and replay itself, and
// for the others loads gearbox.dll, looks up the export and lets Run call it. ExportName chooses
// the name and Run the function type from the same Action, so the two switches must agree; a
// mismatch would still compile, because As casts the address without any check. Bad usage exits
// with 64, and a library, export or string memory that cannot be had exits with 69.
constexpr int kExitUsage = 64;
constexpr int kExitUnavailable = 69;

const char* ExportName(Action action) {
  switch (action) {
    case Action::PrefMaxGet:
      return "GetPrefMaxWrapper";
    case Action::PrefMaxSet:
      return "SetPrefMaxWrapper";
    case Action::PowerLimitGet:
      return "GetPowerLimit";
    case Action::PowerLimitSet:
      return "SetPowerLimit";
    case Action::TurboGet:
      return "GetTurboEnable";
    case Action::TurboSet:
      return "SetTurboEnable";
    case Action::Turbo2:
      return "SetTurboEnable2";
    case Action::OemVar:
      return "TestSendOEMVar";
    case Action::Tune:
      return "AutoPnPTuning";
    case Action::Help:
    case Action::Version:
    case Action::Replay:
      break;
  }
  return nullptr;
}

template <typename Function>
Function As(FARPROC address) {
  // The step through void* keeps compilers such as GCC from warning about a cast between unlike
  // function types.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

void PrintValue(const char* label, uint32_t value, const char* unit) {
  std::printf("%s: %u%s\n", label, value, unit);
  // Output to a pipe or file is buffered, so the flush hands the line over before main goes on to
  // unload the library and exit.
  std::fflush(stdout);
}

// The export's result; `called` false when the export could not be called (69 then).
int Run(const gearbox_cli::Command& command, FARPROC address, bool& called) {
  using ValueFn = int32_t (*)(uint32_t);
  using ReadFn = int32_t (*)(uint32_t*);
  using IndexValueFn = int32_t (*)(int32_t, uint32_t);
  using IndexReadFn = int32_t (*)(int32_t, uint32_t*);
  // std::string by value as Microsoft's compiler passes it: the address of each argument,
  // which the function destroys.
  using TuneFn = int32_t (*)(msvc_string::StdStringRecord*, msvc_string::StdStringRecord*);

  uint32_t read = 0;
  int32_t result = 0;
  called = true;
  switch (command.action) {
    case Action::PrefMaxGet:
      result = As<ReadFn>(address)(&read);
      if (result == 0) PrintValue("PrefMax", read, "");
      break;
    case Action::PrefMaxSet:
    case Action::Turbo2:
      result = As<ValueFn>(address)(command.value);
      break;
    case Action::PowerLimitGet:
      result = As<IndexReadFn>(address)(command.index, &read);
      if (result == 0) PrintValue(command.index == 0 ? "PL1" : "PL2", read, " mW");
      break;
    case Action::TurboGet:
      result = As<IndexReadFn>(address)(command.index, &read);
      if (result == 0) PrintValue(command.index == 0 ? "PL1 enable" : "PL2 enable", read, "");
      break;
    case Action::PowerLimitSet:
    case Action::TurboSet:
    case Action::OemVar:
      result = As<IndexValueFn>(address)(command.index, command.value);
      break;
    case Action::Tune: {
      msvc_string::UcrtRuntimeHeap heap;
      msvc_string::StdStringArgument processName(command.processName, heap);
      msvc_string::StdStringArgument csvSwitch(command.csvSwitch, heap);
      if (!processName.ok() || !csvSwitch.ok()) {
        std::fprintf(stderr, "gearbox-cli: no memory from ucrtbase.dll for the arguments\n");
        called = false;
        return kExitUnavailable;
      }
      result = As<TuneFn>(address)(processName.Pass(), csvSwitch.Pass());
      break;
    }
    case Action::Help:
    case Action::Version:
    case Action::Replay:
      break;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const gearbox_cli::ParseResult parsed = gearbox_cli::ParseArguments(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "gearbox-cli: %s\n%s", parsed.error.c_str(), gearbox_cli::kUsage);
    return kExitUsage;
  }
  if (parsed.command.action == Action::Help) {
    std::fputs(gearbox_cli::kUsage, stdout);
    return 0;
  }
  if (parsed.command.action == Action::Version) {
    std::printf("gearbox-cli %s\n", LUMORA_VERSION);
    return 0;
  }
  if (parsed.command.action == Action::Replay) {
    return gearbox_cli::RunReplay(parsed.command.logPath, parsed.command.configPath, std::cout,
                                  std::cerr);
  }

  const win32_handles::UniqueModule gearbox(::LoadLibraryA("gearbox.dll"));
  if (!gearbox) {
    const std::string error = tool_text::win32::SystemError(::GetLastError());
    std::fprintf(stderr, "gearbox-cli: cannot load gearbox.dll: %s\n", error.c_str());
    return kExitUnavailable;
  }
  const char* name = ExportName(parsed.command.action);
  const FARPROC address = ::GetProcAddress(gearbox.get(), name);
  if (address == nullptr) {
    const std::string error = tool_text::win32::SystemError(::GetLastError());
    std::fprintf(stderr, "gearbox-cli: gearbox.dll does not export %s: %s\n", name, error.c_str());
    return kExitUnavailable;
  }
  bool called = false;
  const int result = Run(parsed.command, address, called);
  if (!called) return result;
  // gearbox.dll's own lines first, then gearbox-cli's.
  std::fflush(stdout);
  const std::string failure = gearbox_cli::ExportFailureLine(parsed.command, result);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::fflush(stderr);
  }
  return result;
}
