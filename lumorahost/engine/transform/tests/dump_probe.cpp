// For the dump folder's test: writes one small dump through the system's dump writer and
// says whether it was written.
#include <cstdio>

#include "engine/transform/frame_dumps.h"

int main() {
  const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const bool written = engine::SystemFrameDumps().Write("dump_probe.yuv", bytes, sizeof bytes);
  std::printf("%s\n", written ? "written" : "refused");
  return 0;
}
