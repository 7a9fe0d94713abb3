// Where the frame dumps go: files in "c:\app_dump\", each replaced by the next dump of
// the same name, or a writer that a test hands in. A dump that cannot be written is
// skipped without a message.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr char kDumpFolder[] = "c:\\app_dump\\";

class FrameDumps {
 public:
  // Writes `bytes` bytes as the file `name` in the dump folder, replacing an older one.
  // False when it could not be written.
  virtual bool Write(const char* name, const uint8_t* data, size_t bytes) = 0;

 protected:
  ~FrameDumps() = default;
};

// The dump folder on the system's drive C. The folder is created when missing and never
// written through when it is a link or a junction. The native build has no drive C: there
// no dump can be written.
FrameDumps& SystemFrameDumps();

}  // namespace engine
