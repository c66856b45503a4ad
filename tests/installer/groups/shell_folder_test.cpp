// Start-menu folders and links: their failures and what they leave on record.
#include "tests/installer/groups/groups_fixture.h"

namespace groups {
namespace {

using platform::LogActionState;
using testing_support::ProgramEnded;

// Takes CreateShellFolder and CreateShellLink down their failure paths: a replaced toolkit
// function reports failure with 0, scripted boxes give the user's answer, and the install log
// shows what became of the action. The folder call leaves its group in state_ for the link call,
// so a link test makes the folder first.
TEST_F(GroupsTest, AFolderWithNoNameMakesNothingAndEmptiesTheCurrentGroup) {
  state_.current_program_group = "Earlier";
  CreateShellFolder(setup_.session, state_, "");
  EXPECT_EQ(state_.current_program_group, "");
  EXPECT_TRUE(Log().actions.empty());
}

// The folder cannot be done without: Retry until it is made, or leave (asked first).

TEST_F(GroupsTest, AFolderThatCannotBeMadeIsRetriedOrEndsTheInstallation) {
  int calls = 0;
  platform::Replaced<&platform::SetupToolkit::fCreateShellFolder> failing_once(
      [&](const std::string& folder) {
        // The first call fails and later ones reach the real function, so a single Retry is enough
        // to make the folder.
        return ++calls == 1 ? 0L : failing_once.original()(folder);
      });
  {
    testing_support::ScriptedMessageBoxes boxes({IDRETRY});
    CreateShellFolder(setup_.session, state_, group_);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "An error occurred trying to create the program group '" + group_ + "'");
    // The low byte holds the button set and the icon, here 0x05 | 0x30 = 0x35; other flags are
    // left out of the comparison.
    EXPECT_EQ(boxes.shown()[0].flags & 0xFF,
              static_cast<UINT>(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(Log().actions.back().state, LogActionState::kCommitted);

  // The replacement is still in force; from zero, the next folder's first attempt fails again.
  calls = 0;
  testing_support::ProgramEndCatcher end;
  // IDCANCEL answers the failure box, IDYES the question whether to exit.
  testing_support::ScriptedMessageBoxes boxes({IDCANCEL, IDYES});
  try {
    CreateShellFolder(setup_.session, state_, group_ + " 2");
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 3u);
  }
}

TEST_F(GroupsTest, ALinkThatCannotBeMadeAndIsIgnoredIsAbortedOnRecord) {
  CreateShellFolder(setup_.session, state_, group_);
  platform::Replaced<&platform::SetupToolkit::fCreateShellLink> failing(
      [](const std::string&, const std::string&, const std::string&, const std::string&) {
        return 0L;
      });
  testing_support::ScriptedMessageBoxes boxes({IDIGNORE});
  CreateShellLink(setup_.session, state_, root_ / "QUILL.EXE", "", "Quill");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "An error occurred trying to create a program icon for 'Quill'");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF,
            static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION));
  platform::InstallLogContents log = Log();
  ASSERT_EQ(log.actions.size(), 2u);
  // Action 0 is the folder, action 1 the link.
  EXPECT_EQ(log.actions[1].state, LogActionState::kAborted);
  EXPECT_FALSE(Exists(programs_ + "\\" + group_ + "\\Quill.lnk"));
}

}  // namespace
}  // namespace groups
