// The packager's own version reader gives what the system's version resource functions give,
// on the programs and libraries this build makes and on files without a version.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "installer/fileinstall/file_version.h"
#include "packager/disk_folder.h"
#include "packager/version_resource.h"
#include "tests/support/test_support.h"

namespace {

TEST(VersionResourceOnWindows, AnswersAsTheSystemDoes) {
  int versioned = 0;
  for (const char* name : {"demo/binaries/TRMAKER.EXE", "demo/binaries/TRCORE.DLL",
                           "demo/binaries/TROBJ32.DLL", "demo/binaries/CLIREG32.EXE",
                           "bin/instmain.exe", "bin/insthelp.dll", "demo/disk1/SETUP.LST"}) {
    SCOPED_TRACE(name);
    std::string path = testing_support::BuildOutputPath(name);
    std::optional<std::string> bytes = packager::ReadWholeFile(path);
    ASSERT_TRUE(bytes);
    std::optional<setupinfo::VersionRecord> ours = packager::FixedFileInfoOf(*bytes);
    std::optional<setupinfo::VersionRecord> system = fileinstall::VersionOfFile(path);
    ASSERT_EQ(ours.has_value(), system.has_value());
    if (!ours) continue;
    ++versioned;
    EXPECT_EQ(std::memcmp(&*ours, &*system, sizeof *ours), 0);
  }
  EXPECT_GE(versioned, 4);
}

}  // namespace
