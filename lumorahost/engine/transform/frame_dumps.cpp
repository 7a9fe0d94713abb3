// The dump failures' messages, and the system's dump writer in the form of each build.
#include "engine/transform/frame_dumps.h"

#include <cinttypes>
#include <cstdio>

namespace engine {

std::string DumpFailureMessage(const char* name, const DumpFailure& failure) {
  const char* why = "";
  // There is no default case: a value outside the four enumerators leaves `why` empty, and the
  // message is still built.
  switch (failure.refusal) {
    case DumpRefusal::kFolderNotOpened:
      why = "the folder cannot be opened";
      break;
    case DumpRefusal::kFolderNotPlain:
      why = "c:\\app_dump is a link, a junction or a file, not a plain folder";
      break;
    case DumpRefusal::kFileNotWritten:
      why = "its new file in the folder cannot be written";
      break;
    case DumpRefusal::kNameNotReplaced:
      why = "what stands at its name (a folder, a link to one, a file in use) cannot be replaced";
      break;
  }
  // The longest text is 15 characters plus the 10 digits of 4294967295 and the terminator, 26
  // bytes in all.
  char error[32] = "";
  // No system call failed in this case, so the code is 0 and `error` stays empty.
  if (failure.refusal != DumpRefusal::kFolderNotPlain) {
    std::snprintf(error, sizeof error, ", system error %" PRIu32, failure.systemError);
  }
  // `kDumpFolder` ends in a backslash, so `name` follows it directly.
  return std::string("Frame dump ") + kDumpFolder + name + " not written: " + why + error + ".\n";
}

}  // namespace engine

#ifdef _WIN32
#include "engine/transform/win32/system_frame_dumps.inc"
#else
#include "engine/transform/native/system_frame_dumps.inc"
#endif
