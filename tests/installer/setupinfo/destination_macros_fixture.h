#pragma once
// A machine for the destination macro tests: chosen Windows, system and destination
// directories, a fresh install log, and the two registry entries the macros read (the common
// files directory and the data-access key) put back as they were when the test ends.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/driver/setup.h"
#include "installer/registry/registry_text.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace setupinfo {

inline constexpr char kDataAccessKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\DAO";
inline constexpr char kCommonFilesValue[] = "CommonFilesDir";
inline constexpr char kUpdateFailed[] =
    "An error occurred trying to update the Windows registration database.";

class DestinationMacrosTest : public ::testing::Test {
 protected:
  DestinationMacrosTest() {
    setup_.setup_info.windows_directory = "C:\\WINNT\\";
    setup_.setup_info.system_directory = "C:\\WINNT\\SYSTEM32\\";
    setup_.setup_info.destination_directory = "C:\\Quillora\\";
    setup_.session.setup_title = "Quillora Rirovoz Setup";
    setup_.log.removal_program_path.clear();
    setup_.session.line_feed = "\n";
    setup_.session.two_line_feeds = "\n\n";
  }

  void SetCommonFilesDirectory(const std::string& directory) {
    ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_LOCAL_MACHINE, registry::kCurrentVersionKey,
                                                kCommonFilesValue,
                                                registry_testing::StringData(REG_SZ, directory)));
  }
  void RemoveCommonFilesDirectory() {
    registry_testing::DeleteRawValue(HKEY_LOCAL_MACHINE, registry::kCurrentVersionKey,
                                     kCommonFilesValue);
  }
  void SetDataAccessLibrary(const std::string& path) {
    ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_LOCAL_MACHINE, kDataAccessKey, "Path",
                                                registry_testing::StringData(REG_SZ, path)));
  }
  void RemoveDataAccessKey() {
    registry_testing::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDataAccessKey);
  }
  // The "Path" text of the data-access key, NUL included; empty when there is none.
  std::string DataAccessLibrary() const {
    auto value = registry_testing::ReadRawValue(HKEY_LOCAL_MACHINE, kDataAccessKey, "Path");
    return value && value->type == REG_SZ ? value->data : "";
  }

  ::Setup setup_;
  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory temp_;
  registry_testing::ValueRestorer common_files_{HKEY_LOCAL_MACHINE, registry::kCurrentVersionKey,
                                                kCommonFilesValue};
  registry_testing::KeyRestorer data_access_{HKEY_LOCAL_MACHINE, kDataAccessKey};
  registry_testing::TestInstallLog log_{setup_, temp_ / "install.log"};
};

}  // namespace setupinfo
