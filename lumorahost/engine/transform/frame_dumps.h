// Where the frame dumps go: files in "c:\app_dump\", each replaced by the next dump of
// the same name, or a writer that a test hands in; and why a dump was not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

inline constexpr char kDumpFolder[] = "c:\\app_dump\\";

class FrameDumps {
 public:
  // Writes `bytes` bytes as the file `name` in the dump folder, replacing an older one.
  // False when it was not written.
  virtual bool Write(const char* name, const uint8_t* data, size_t bytes) = 0;

 protected:
  ~FrameDumps() = default;
};

// Why the system's writer did not write a dump.
enum class DumpRefusal : uint8_t {
  kFolderNotOpened,  // the folder could neither be found nor made, or not be opened
  kFolderNotPlain,   // a link, a junction or a file stands at the folder's name
  kFileNotWritten,   // the dump's new file in the folder could not be made or written
  kNameNotReplaced,  // what stands at the dump's name could not be replaced by it
};

struct DumpFailure {
  DumpRefusal refusal;
  uint32_t systemError;  // the code of the call that failed; 0 for kFolderNotPlain
};

// The message that says why the dump `name` was not written, line end included.
std::string DumpFailureMessage(const char* name, const DumpFailure& failure);

// The dump folder on the system's drive C, created when missing. Nothing outside it is
// ever written, whatever stands at its name or at a dump's name: each dump is a new file
// made in the folder, checked to be a plain one and held open meanwhile, then renamed
// over the dump's name, which replaces a link or a hard link standing there rather than
// what it leads to. A dump that is not written gets DumpFailureMessage, at most once a
// second. The native build has no drive C: there no dump can be written.
FrameDumps& SystemFrameDumps();

}  // namespace engine
