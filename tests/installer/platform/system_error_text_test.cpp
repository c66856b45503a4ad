// Windows error codes in texts: the system's description, and the code of a failed call.
#include "installer/platform/system_error_text.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace platform {
namespace {

TEST(SystemErrorTextTest, TheSystemsTextOrElseTheCodesNumber) {
  EXPECT_EQ(SystemErrorText(ERROR_FILE_NOT_FOUND), "File not found.");
  EXPECT_EQ(SystemErrorText(0x2000BEEF), "Windows error 536919791");
}

TEST(LastErrorOrTest, AFailureThatSetNoErrorStillFails) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(LastErrorOr(ERROR_READ_FAULT), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ::SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LastErrorOr(ERROR_READ_FAULT), static_cast<DWORD>(ERROR_READ_FAULT));
}

}  // namespace
}  // namespace platform
