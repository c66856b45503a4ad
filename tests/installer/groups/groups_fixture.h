#pragma once
// Program groups and icons made for real, with the install log on: Start-menu folders and
// links on Windows NT 4.0, Program Manager groups and items through the shell's own Program
// Manager conversation on Windows NT 3.51 (this test bed's shell answers it and keeps its
// groups as Start-menu folders too).

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/platform/forms.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/shell_folder_path.h"
#include "installer/session/install_log.h"
#include "installer/text/path_files.h"
#include "tests/support/test_support.h"

namespace groups {

inline std::string ProgramsFolder() { return platform::ShellFolderPath(CSIDL_PROGRAMS); }

inline bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool IsNt351() {
  const char* version = std::getenv("WINTEST_WINVER");
  return version && std::string(version) == "nt351";
}

inline forms::FormDescription DdeHolderDesign() {
  forms::FormDescription design;
  design.name = "frmHolder";
  design.controls = {{.type = forms::ControlType::kLabel, .name = kDdeLabel, .visible = false}};
  return design;
}

class GroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    programs_ = ProgramsFolder();
    ASSERT_FALSE(programs_.empty());
    session::EnableInstallLog(setup_.session, log_);
  }
  void TearDown() override {
    session::DisableInstallLog(setup_.session);
    for (const char* suffix : {"", " 'A'", " 2"})
      testing_support::RemoveTree(programs_ + "\\" + group_ + suffix);
  }

  platform::InstallLogContents Log() {
    return platform::ParseInstallLog(testing_support::ReadFileBytes(log_));
  }

  ::Setup setup_;
  forms::Form holder_{DdeHolderDesign()};
  testing_support::TempDirectory root_;
  std::string log_ = root_ / "INSTLOG.000";
  GroupsState state_;
  std::string programs_;
  const std::string group_ = "Groups Test " + std::to_string(GetCurrentProcessId());
};

}  // namespace groups
