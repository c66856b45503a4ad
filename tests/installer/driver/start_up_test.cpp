// The Windows and system directories and the directory write test.

#include "installer/driver/start_up.h"

#include <gtest/gtest.h>

#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace driver {
namespace {

// Checks that the directory lookups return a path closed by one backslash, or nothing when the
// system gives no usable answer, and that the write test cleans up after itself. The Windows
// directory comes from a replaced system call, while the system directory is the real one of the
// machine. The write test runs in temporary directories made for each test.
TEST(WindowsDirectoryPathTest, EndsWithOneBackslashOrIsEmpty) {
  struct Case {
    std::string answer;
    UINT length;
    std::string expected;
  };
  for (const Case& c : {Case{"C:\\WINNT", 8, "C:\\WINNT\\"}, Case{"C:\\", 3, "C:\\"},
                        Case{"", 0, ""}, Case{std::string(300, 'x'), 300, ""}}) {
    platform::Replaced<&platform::WindowsServices::GetWindowsDirectoryA> windows(
        [&](LPSTR buffer, UINT size) {
          // A path that does not fit leaves the buffer untouched, so the caller can notice it only
          // by the returned length.
          if (c.length < size) lstrcpynA(buffer, c.answer.c_str(), static_cast<int>(size));
          return c.length;
        });
    EXPECT_EQ(WindowsDirectoryPath(), c.expected) << c.answer;
  }
}

TEST(SystemDirectoryPathTest, IsTheRealSystemDirectory) {
  std::string system = SystemDirectoryPath();
  ASSERT_FALSE(system.empty());
  EXPECT_EQ(system.back(), '\\');
  EXPECT_NE(system.substr(0, system.size() - 1).back(), '\\');
  // This writes to the real directory, so the test needs an account with that right.
  EXPECT_TRUE(IsDirectoryWritable(system));
}

TEST(IsDirectoryWritableTest, LeavesNoScratchFileBehind) {
  testing_support::TempDirectory directory;
  std::string scratch = directory / "SETUPTMP.CCT";
  EXPECT_TRUE(IsDirectoryWritable(directory.path()));
  EXPECT_FALSE(testing_support::FileExists(scratch));
  // A scratch file already there is emptied and deleted; a path without the backslash works.
  testing_support::WriteFileBytes(scratch, "old contents");
  std::string without_backslash = directory.path().substr(0, directory.path().size() - 1);
  EXPECT_TRUE(IsDirectoryWritable(without_backslash));
  EXPECT_FALSE(testing_support::FileExists(scratch));
}

TEST(IsDirectoryWritableTest, AMissingDirectoryIsNotWritable) {
  testing_support::TempDirectory directory;
  EXPECT_FALSE(IsDirectoryWritable(directory / "missing\\deeper"));
}

}  // namespace
}  // namespace driver
