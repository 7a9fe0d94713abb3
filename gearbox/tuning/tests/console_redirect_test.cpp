// InitConsole on Win32: standard output that is not a console makes it fail.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "os/win32/unique_handle.h"
#include "tuning/win32/console_screen.h"

namespace gearbox {
namespace {

// Puts `handle` in place of standard output for its lifetime.
class StdOutputSwap {
 public:
  // Saves the current handle before replacing it. Neither handle is owned here, so the one passed
  // in must stay open for as long as the swap lives.
  explicit StdOutputSwap(HANDLE handle) : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  ~StdOutputSwap() { SetStdHandle(STD_OUTPUT_HANDLE, saved_); }
  StdOutputSwap(const StdOutputSwap&) = delete;
  StdOutputSwap& operator=(const StdOutputSwap&) = delete;

 private:
  HANDLE saved_;
};

TEST(InitConsoleWin32, FailsWhenStandardOutputIsAFile) {
  char folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string path = std::string(folder) + "console_redirect_test.txt";
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  // CreateFileA reports failure with this value, not null. The assertion leaves the test before
  // standard output is touched.
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
  // Declared after the file, so it is destroyed first: standard output is put back before the
  // file's handle closes and the file is deleted.
  StdOutputSwap swap(file.get());
  EXPECT_FALSE(InitConsole());
}

TEST(InitConsoleWin32, FailsWhenStandardOutputIsAPipe) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  // Wrapped only once CreatePipe has succeeded; both ends then stay open during the check and
  // close after the swap is undone.
  UniqueKernelHandle readEnd(read);
  UniqueKernelHandle writeEnd(write);
  StdOutputSwap swap(write);
  EXPECT_FALSE(InitConsole());
}

TEST(InitConsoleWin32, FailsWhenStandardOutputIsTheInvalidHandle) {
  StdOutputSwap swap(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(InitConsole());
}

}  // namespace
}  // namespace gearbox
