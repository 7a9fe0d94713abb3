// The messages of a dump that was not written: the dump's whole path, why, and the
// system's code where a call failed.
#include "engine/transform/frame_dumps.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DumpFailureMessage, NamesTheDumpWhyAndTheSystemsCode) {
  struct Case {
    DumpFailure failure;
    const char* expected;
  };
  const Case cases[] = {
      {{DumpRefusal::kFolderNotOpened, 5},
       "Frame dump c:\\app_dump\\frame_server_in.yuv not written: the folder cannot be opened, "
       "system error 5.\n"},
      {{DumpRefusal::kFolderNotPlain, 0},
       "Frame dump c:\\app_dump\\frame_server_in.yuv not written: c:\\app_dump is a link, a "
       "junction or a file, not a plain folder.\n"},
      {{DumpRefusal::kFileNotWritten, 112},
       "Frame dump c:\\app_dump\\frame_server_in.yuv not written: its new file in the folder "
       "cannot be written, system error 112.\n"},
      {{DumpRefusal::kNameNotReplaced, 4294967295u},
       "Frame dump c:\\app_dump\\frame_server_in.yuv not written: what stands at its name (a "
       "folder, a link to one, a file in use) cannot be replaced, system error 4294967295.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DumpFailureMessage("frame_server_in.yuv", c.failure), c.expected);
  }
}

}  // namespace
}  // namespace engine
