#pragma once
// The main sequence run in-process on a prepared machine: a Windows directory of the test's
// own holding SETUP.LST, a command line, and a simulated user at the dialogs (who presses OK
// in the welcome dialog and Continue in the options and program group dialogs unless a test
// scripts otherwise) and at the message boxes.

#include <gtest/gtest.h>

#include <functional>

#include "installer/driver/background_form.h"
#include "installer/driver/setup.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace driver {

using testing_support::ProgramEnded;

constexpr char kGoodSetupList[] =
    "[Setup]\r\nTitle=Quillora Rirovoz\r\nAppExe=QUILLORA.EXE\r\n"
    "DefaultDir=C:\\Program Files\\Quillora\r\n";

// The destination of kGoodSetupList, typed with its trailing backslash: taken as it stands.
constexpr char kDestination[] = "C:\\Program Files\\Quillora\\";

class MainSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_path_ = machine_ / "INSTLOG.LOG";
    removal_path_ = machine_ / "INSTREMOVE.EXE";
    testing_support::WriteFileBytes(log_path_, "");
    testing_support::WriteFileBytes(removal_path_, "MZ");
    CreateDirectoryA((machine_ / "SYSTEM32").c_str(), nullptr);
    // The source directory is the Windows directory: what the product's own steps copy.
    for (const char* version : {"Dir1", "Dir2"}) {
      CreateDirectoryA((machine_ / version).c_str(), nullptr);
      testing_support::WriteFileBytes(machine_ / version + "\\trautomk.app",
                                      "[Settings]\r\nA=1\r\n");
    }
    testing_support::WriteFileBytes(machine_ / "readme.exe", "MZ");
  }

  void WriteSetupList(const std::string& contents) {
    testing_support::WriteFileBytes(machine_ / "SETUP.LST", contents);
  }

  // Runs the sequence to its end and gives the exit code handed to QuitSetup.
  UINT Run() {
    std::string windows = machine_.path();
    std::string system = machine_ / "SYSTEM32";
    platform::Replaced<&platform::WindowsServices::GetWindowsDirectoryA> windows_dir(
        [windows](LPSTR buffer, UINT size) { return CopyOut(windows, buffer, size); });
    platform::Replaced<&platform::WindowsServices::GetSystemDirectoryA> system_dir(
        [system](LPSTR buffer, UINT size) { return CopyOut(system, buffer, size); });
    std::string line = "instmain.exe " + machine_.path() + " " + log_path_ + " " + removal_path_;
    platform::Replaced<&platform::WindowsServices::GetCommandLineA> command_line(
        [line] { return line; });
    testing_support::ProgramEndCatcher end;
    platform::Replaced<&platform::WindowsServices::StartProgram> start(
        [this](const std::string& command_line) {
          started_.push_back(command_line);
          return true;
        });
    ::Setup setup;
    if (prepare_) prepare_(setup);
    BackgroundForm background(setup);
    setup.session.background = &background;
    try {
      background.Load();
    } catch (const ProgramEnded& ended) {
      last_setup_title_ = setup.session.setup_title;
      return ended.exit_code;
    }
    ADD_FAILURE() << "the main sequence returned without QuitSetup";
    return 0;
  }

  static UINT CopyOut(const std::string& text, LPSTR buffer, UINT size) {
    if (text.size() >= size) return static_cast<UINT>(text.size() + 1);
    lstrcpynA(buffer, text.c_str(), static_cast<int>(size));
    return static_cast<UINT>(text.size());
  }

  testing_support::TempDirectory machine_;
  std::string log_path_;
  std::string removal_path_;
  std::string last_setup_title_;
  std::vector<std::string> started_;  // command lines of the programs the run started
  // Sets what the dialogs that do nothing yet would set (the component options).
  std::function<void(::Setup&)> prepare_;
  testing_support::ScriptedForms person_{
      {{"frmWelcome", "cmdOK"},
       {"frmOptions", "CmdContinue", {{"TxtInstallDir", kDestination}}},
       {"frmProgramGroup", "cmdContinue"}}};
};

}  // namespace driver
