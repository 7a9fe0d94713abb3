// The Windows system's text for error codes, as FormatMessageW gives it (here under Wine):
// one line, without its line end, beside the code.
#include "win32/system_error_text.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace tool_text::win32 {
namespace {

TEST(SystemErrorText, TheCodesAUserMeetsHaveTheSystemsText) {
  for (const uint32_t code :
       {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS, ERROR_MOD_NOT_FOUND,
        ERROR_PROC_NOT_FOUND, ERROR_SERVICE_DOES_NOT_EXIST, ERROR_FAILED_SERVICE_CONTROLLER_CONNECT,
        ERROR_SERVICE_EXISTS}) {
    SCOPED_TRACE(code);
    const std::string text = SystemText(code);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
    EXPECT_EQ(SystemError(code), "error " + std::to_string(code) + " (" + text + ")");
  }
}

TEST(SystemErrorText, ACodeTheSystemDoesNotKnowIsTheCodeAlone) {
  EXPECT_EQ(SystemText(0x2FFFFFFF), "");
  EXPECT_EQ(SystemError(0x2FFFFFFF), "error 805306367");
}

TEST(SystemErrorText, AnHresultOfAWin32CodeHasThatCodesText) {
  EXPECT_EQ(SystemHresult(0x80070005u), "error 0x80070005 (" + SystemText(5) + ")");
  EXPECT_EQ(SystemHresult(0x8007FFFEu), "error 0x8007FFFE");
}

}  // namespace
}  // namespace tool_text::win32
