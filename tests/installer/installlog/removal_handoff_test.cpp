// The hand-off after a successful installation: the log placed in the destination directory
// under a free name, logging going on there, and the removal program registered as the way to
// remove the application, on the real registry of the test's machine.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/registry_value.h"
#include "installer/platform/seam.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/windows_services.h"
#include "installer/registry/registry.h"
#include "installer/session/install_log.h"
#include "tests/support/test_support.h"

namespace installlog {
namespace {

using testing_support::FileExists;
using testing_support::ProgramEnded;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string ValueOf(const std::string& entry, const char* name) {
  platform::UniqueRegKey key;
  std::string path = std::string(kUninstallKey) + "\\" + entry;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.put()) != ERROR_SUCCESS) return "<no key>";
  std::string text;
  return platform::QueryRegistryString(key.get(), name, text) == ERROR_SUCCESS ? text
                                                                               : "<no value>";
}

class RemovalHandoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    CreateDirectoryA((machine_ / "Program Files").c_str(), nullptr);
    CreateDirectoryA(destination_.c_str(), nullptr);
    setup_.setup_info.destination_directory = destination_ + "\\";
    setup_.log.removal_program_path = machine_ / "Program Files\\instremove.exe";
    WriteFileBytes(setup_.log.removal_program_path, "MZ");
  }
  void TearDown() override { platform::Toolkit().DisableLogging(); }

  // One installation's hand-off: a temporary log with a record, then PlaceRemovalLog.
  std::string Handoff() {
    std::string temporary = temporary_.path() + "INSTLOG.000";
    WriteFileBytes(temporary, "");
    setup_.log.temporary_log_path = temporary;
    session::EnableInstallLog(setup_.session, temporary);
    session::WriteLogNote(setup_.session, "before the hand-off");
    // The log is held open for writing, as during every installation, when it is copied.
    EXPECT_FALSE(platform::UniqueFile(CreateFileA(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                  nullptr, OPEN_EXISTING, 0, nullptr)));
    PlaceRemovalLog(setup_.session, setup_.log, setup_.registry,
                    setup_.setup_info.destination_directory, {setup_.groups, true});
    session::WriteLogNote(setup_.session, "after the hand-off");
    session::DisableInstallLog(setup_.session);
    EXPECT_FALSE(FileExists(temporary)) << "the temporary log goes";
    return setup_.log.temporary_log_path;
  }

  testing_support::TempDirectory machine_;
  testing_support::TempDirectory temporary_;
  std::string destination_ = machine_ / "Program Files\\Quillora";
  ::Setup setup_;
};

TEST_F(RemovalHandoffTest, PlacesTheLogUnderAFreeNameAndLogsOnThere) {
  std::vector<std::string> placed;
  for (int run = 0; run < 3; ++run) placed.push_back(Handoff());
  std::string directory = setup_.setup_info.destination_directory;
  EXPECT_EQ(placed, (std::vector<std::string>{directory + "UNINST.LOG", directory + "UNINST.000",
                                              directory + "UNINST.001"}));
  // The placed log holds the records from before and after the move, in order.
  platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(placed[0]));
  EXPECT_TRUE(log.sound()) << platform::DescribeProblems(log);
  // The placed log is on record as a file the installation made, begun in the temporary log.
  ASSERT_EQ(log.actions.size(), 1u);
  EXPECT_EQ(log.actions[0].key, "PrivateFile");
  EXPECT_EQ(log.actions[0].data, "\"" + placed[0] + "\"");
  EXPECT_EQ(log.actions[0].state, platform::LogActionState::kCommitted);
  std::string bytes = ReadFileBytes(placed[0]);
  std::size_t before = bytes.find("before the hand-off");
  std::size_t after = bytes.find("after the hand-off");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(before, after);
}

TEST_F(RemovalHandoffTest, RegistersTheRemovalWithAUniqueDisplayNameUnderAFreeEntry) {
  // An entry that is there already: the installations take the next numbers.
  HKEY taken = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKey) + "\\UNINST #1").c_str(),
                          &taken),
            ERROR_SUCCESS);
  RegCloseKey(taken);
  std::vector<std::string> logs;
  for (int run = 0; run < 3; ++run) logs.push_back(Handoff());

  std::string directory = setup_.setup_info.destination_directory;
  EXPECT_EQ(ValueOf("UNINST #2", "DisplayName"), "Quillora Rirovoz");
  EXPECT_EQ(ValueOf("UNINST #3", "DisplayName"), "Quillora Rirovoz (" + directory + ")");
  EXPECT_EQ(ValueOf("UNINST #4", "DisplayName"), "Quillora Rirovoz (" + directory + ") #3");
  // The program's path holds a blank and is quoted; the log's is not, and the line ends in
  // the blank after it.
  EXPECT_EQ(ValueOf("UNINST #2", "UninstallString"),
            "\"" + setup_.log.removal_program_path + "\" -n " + logs[0] + " ");
}

TEST_F(RemovalHandoffTest, ALogThatCannotBeCopiedEndsTheInstallation) {
  setup_.setup_info.destination_directory = machine_ / "NO-SUCH-DIRECTORY\\";
  setup_.log.removal_program_path.clear();  // nothing to start at the failed exit
  testing_support::ScriptedMessageBoxes boxes;
  testing_support::ProgramEndCatcher end;
  std::string temporary = temporary_.path() + "INSTLOG.000";
  WriteFileBytes(temporary, "");
  setup_.log.temporary_log_path = temporary;
  try {
    PlaceRemovalLog(setup_.session, setup_.log, setup_.registry,
                    setup_.setup_info.destination_directory, {setup_.groups, true});
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 5u);
  }
  ASSERT_FALSE(boxes.shown().empty());
  EXPECT_EQ(boxes.shown()[0].text, "An error occurred trying to copy '" + temporary +
                                       "' to the application directory");
  EXPECT_TRUE(FileExists(temporary)) << "the log the removal program needs stays";
}

TEST_F(RemovalHandoffTest, AFailedRegistrationLeavesNoEntryAndRollsBackFromThePlacedLog) {
  platform::Replaced<&platform::WindowsServices::RegSetValueExA> refused(
      [](HKEY, LPCSTR name, DWORD, DWORD, const BYTE*, DWORD) -> LONG {
        return std::string(name) == "UninstallString" ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
      });
  std::vector<std::string> started;
  platform::Replaced<&platform::WindowsServices::StartProgram> start(
      [&started](const std::string& command_line) {
        started.push_back(command_line);
        return true;
      });
  testing_support::ScriptedMessageBoxes boxes;
  testing_support::ProgramEndCatcher end;
  std::string temporary = temporary_.path() + "INSTLOG.000";
  WriteFileBytes(temporary, "");
  setup_.log.temporary_log_path = temporary;
  session::EnableInstallLog(setup_.session, temporary);
  try {
    PlaceRemovalLog(setup_.session, setup_.log, setup_.registry,
                    setup_.setup_info.destination_directory, {setup_.groups, true});
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 5u);
  }
  std::vector<std::string> texts;
  for (const auto& box : boxes.shown()) texts.push_back(box.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Error registering the application removal executable with Windows"),
            texts.end());
  EXPECT_EQ(ValueOf("UNINST #1", "DisplayName"), "<no key>") << "the half-made entry goes";
  // The removal program rolls back from the log that holds everything, the placed one.
  std::string placed = setup_.setup_info.destination_directory + "UNINST.LOG";
  EXPECT_FALSE(FileExists(temporary));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].find("-n " + placed + " -e 1 -f"), std::string::npos) << started[0];
}

}  // namespace
}  // namespace installlog
