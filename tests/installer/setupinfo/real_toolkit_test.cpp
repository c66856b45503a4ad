// These cases run against the setup toolkit's own implementation, not a stand-in: they show
// that LongPathOf and HasNewShell work with the real thing on a real system.

#include <gtest/gtest.h>

#include "installer/platform/setup_error.h"
#include "installer/text/path_files.h"
#include "tests/support/test_support.h"

namespace setupinfo {
namespace {

using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

TEST(RealToolkitTest, LongPathOfGivesBackTheLongName) {
  TempDirectory dir;
  std::string long_path = dir / "a long file name.text";
  WriteFileBytes(long_path, "x");
  char short_path[MAX_PATH + 1] = {};
  ASSERT_NE(::GetShortPathNameA(long_path.c_str(), short_path, sizeof short_path), 0u);
  ASSERT_STRCASENE(short_path, long_path.c_str()) << "Wine gave the file no short name";
  EXPECT_STRCASEEQ(text::LongPathOf(short_path).c_str(), long_path.c_str());
}

TEST(RealToolkitTest, LongPathOfAMissingPathFailsWithFileNotFound) {
  TempDirectory dir;
  try {
    text::LongPathOf(dir / "MISSIN~1.TXT");
    ADD_FAILURE() << "a missing path had a long form";
  } catch (const platform::SetupError& error) {
    EXPECT_EQ(error.number(), platform::kErrorFileNotFound);
  }
}

TEST(RealToolkitTest, HasNewShellFromNt40On) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(::GetVersionExA(&version));
  ASSERT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(text::HasNewShell(), version.dwMajorVersion >= 4)
      << "Windows NT " << version.dwMajorVersion << "." << version.dwMinorVersion;
}

}  // namespace
}  // namespace setupinfo
