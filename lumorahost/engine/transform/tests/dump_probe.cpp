// For the frame dumps' test: writes one dump of the 16 bytes 1 to 16 as dump_probe.yuv
// and says whether it was written. With --hold, it holds the checked dump folder and
// waits for a line on standard input before it writes, so that the test can put a link
// at the folder's name meanwhile.
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/transform/frame_dumps.h"
#include "engine/transform/win32/frame_dumps_folder.h"

namespace {

constexpr char kName[] = "dump_probe.yuv";
constexpr uint8_t kBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

bool WriteThroughHeldFolder() {
  const engine::win32::DumpFolder folder;
  std::printf("folder held\n");
  std::fflush(stdout);
  char line[16];
  if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
  const std::optional<engine::DumpFailure> failure = folder.Replace(kName, kBytes, sizeof kBytes);
  if (failure) std::printf("%s", engine::DumpFailureMessage(kName, *failure).c_str());
  return !failure;
}

}  // namespace

int main(int argc, char** argv) {
  const bool written = argc > 1 && std::strcmp(argv[1], "--hold") == 0
                           ? WriteThroughHeldFolder()
                           : engine::SystemFrameDumps().Write(kName, kBytes, sizeof kBytes);
  std::printf("%s\n", written ? "written" : "refused");
  return 0;
}
