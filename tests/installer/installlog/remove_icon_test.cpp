// Without the new shell (Windows NT 3.51): the Remove icon in the program group, which starts
// the removal program on the placed log, and the uninstall entry that vouches for that log.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/platform/forms.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/session/install_log.h"
#include "installer/text/path_files.h"
#include "tests/support/recording_server.h"
#include "tests/support/test_support.h"

namespace installlog {
namespace {

using testing_support::ProgramEnded;
using testing_support::WriteFileBytes;

// Runs PlaceRemovalLog where the removal program gets an icon in a Program Manager group. The
// background form carries the hidden label for the DDE conversation and is reached through the
// session, as PlaceRemovalLog is handed no form. The fixture sets up an installation that is ready
// for the hand-off, with a temporary log open and a group name chosen. One test reads the commands
// a recording server received and the placed log; the others expect the installation to end and
// check the first message and the exit code.
forms::FormDescription BackgroundDesign() {
  forms::FormDescription design;
  design.name = "frmSetup";
  design.controls = {
      {.type = forms::ControlType::kLabel, .name = groups::kDdeLabel, .visible = false}};
  return design;
}

// Holds the state just before the hand-off. Tests change one thing at a time, such as the group
// flag or the removal program's file, to reach a particular failure.
class RemoveIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.session.background = &background_;
    // CreateDirectoryA makes one level at a time, so the parent has to come before the
    // destination.
    CreateDirectoryA((machine_ / "Program Files").c_str(), nullptr);
    CreateDirectoryA(destination_.c_str(), nullptr);
    setup_.setup_info.destination_directory = destination_ + "\\";
    // A blank in its path: the icon starts it by its short path, which needs no quotes.
    setup_.log.removal_program_path = machine_ / "Program Files\\instremove.exe";
    WriteFileBytes(setup_.log.removal_program_path, "MZ");
    setup_.log.temporary_log_path = temporary_.path() + "INSTLOG.000";
    WriteFileBytes(setup_.log.temporary_log_path, "");
    session::EnableInstallLog(setup_.session, setup_.log.temporary_log_path);
    // Set by hand, with no group created, so the server's records hold the icon's commands alone.
    setup_.groups.current_program_group = "Tarn Ridge";
  }
  // A test that ends in ProgramEnded never reaches DisableInstallLog. Logging stops here, before
  // the temporary directories are destroyed, because an open log could keep its directory from
  // being removed.
  void TearDown() override { platform::Toolkit().DisableLogging(); }

  // Returns the exit code of the ended installation. The caller needs a ProgramEndCatcher in
  // place, which makes the end arrive as an exception; if the hand-off returns normally, the test
  // fails and the result is 0.
  UINT HandOffExpectingTheEnd(bool group_made) {
    try {
      PlaceRemovalLog(setup_.session, setup_.log, setup_.registry,
                      setup_.setup_info.destination_directory, {setup_.groups, group_made});
      ADD_FAILURE() << "the installation went on";
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    return 0;
  }

  testing_support::TempDirectory machine_;
  testing_support::TempDirectory temporary_;
  // Built from machine_, so it must stay declared after it: members are initialized in order of
  // declaration.
  std::string destination_ = machine_ / "Program Files\\Quillora";
  ::Setup setup_;
  forms::Form background_{BackgroundDesign()};
};

TEST_F(RemoveIconTest, TheIconStartsTheRemovalProgramOnThePlacedLogAndIsOnRecord) {
  // Has to be there before the hand-off, to answer the DDE conversation and record it.
  testing_support::RecordingServer server;
  PlaceRemovalLog(setup_.session, setup_.log, setup_.registry,
                  setup_.setup_info.destination_directory, {setup_.groups, true});
  // Ends logging before the placed log is read back below.
  session::DisableInstallLog(setup_.session);
  const std::string placed = setup_.setup_info.destination_directory + "UNINST.LOG";
  // The hand-off changes this path from the temporary log to the placed one.
  ASSERT_EQ(setup_.log.temporary_log_path, placed);
  std::vector<std::string> commands;
  for (const std::string& record : server.Records())
    if (record.rfind("REQUEST ", 0) != 0) commands.push_back(record);
  // The short form replaces a component such as "Program Files" by one without a blank; the
  // assertion makes sure of that before the unquoted path is expected in the command.
  const std::string program = text::ShortPathOf(setup_.log.removal_program_path);
  ASSERT_EQ(program.find(' '), std::string::npos);
  // ReplaceItem goes first: it removes an item of the same name, so that AddItem puts the new one
  // in its place instead of adding a second.
  EXPECT_EQ(commands,
            (std::vector<std::string>{
                "[ReplaceItem(\"Remove Quillora Rirovoz\")]",
                "[AddItem(\"" + program + " -n " + placed + " \",\"Remove Quillora Rirovoz\",,,)]",
            }));
  platform::InstallLogContents log =
      platform::ParseInstallLog(testing_support::ReadFileBytes(placed));
  ASSERT_FALSE(log.actions.empty());
  // The icon is the last action on record, after those of the log's own placing.
  EXPECT_EQ(log.actions.back().key, "ProgManItem");
  EXPECT_EQ(log.actions.back().data, "\"Tarn Ridge\", \"Remove Quillora Rirovoz\"");
  // The entry that vouches for the log, as with the new shell.
  EXPECT_FALSE(setup_.log.uninstall_entry.empty());
}

TEST_F(RemoveIconTest, WithoutAGroupTheInstallationEndsWithMessage508) {
  testing_support::ScriptedMessageBoxes boxes;
  testing_support::ProgramEndCatcher end;
  // The group name is still set from SetUp, so it is the false flag alone that ends the
  // installation.
  EXPECT_EQ(HandOffExpectingTheEnd(false), 5u);
  ASSERT_FALSE(boxes.shown().empty());
  EXPECT_EQ(boxes.shown()[0].text,
            "Setup customization error:  An icon needs to be created for " +
                setup_.log.removal_program_path +
                ", but no folder or Program Manager group was created for this purpose.");
  // MB_OK is 0, so the low byte must be the icon's 0x30 alone; any other button set would show up
  // here.
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(RemoveIconTest, AnIconThatCannotBeMadeEndsTheInstallationWithMessage456) {
  // No short path for a program that is not there: the icon's command line cannot be made.
  DeleteFileA(setup_.log.removal_program_path.c_str());
  testing_support::ScriptedMessageBoxes boxes;
  testing_support::ProgramEndCatcher end;
  // With the flag true the group check passes, and the missing program is what stops the hand-off.
  EXPECT_EQ(HandOffExpectingTheEnd(true), 5u);
  std::vector<std::string> texts;
  for (const auto& box : boxes.shown()) texts.push_back(box.text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Error creating a Program Manager icon for the application removal utility");
  EXPECT_TRUE(setup_.log.uninstall_entry.empty()) << "no entry for a removal nobody can start";
}

}  // namespace
}  // namespace installlog
