// The exit routine: confirmations, closing messages, clean-up and the removal program.

#include "installer/driver/quit_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/driver/setup.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/windows_services.h"
#include "installer/text/path_files.h"
#include "tests/support/test_support.h"

namespace driver {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::ProgramEnded;

// Quit turns both ways QuitSetup can end into a value: end_ makes the end of the program arrive as
// a ProgramEnded exception, and a plain return means the user declined. start_ records command
// lines in started_, which is declared ahead of it and so outlives the lambda that writes to it.
// SetUp gives setup_ what the main sequence would have taken from the command line and the setup
// list.
class QuitSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_path_ = directory_ / "INSTLOG.000";
    testing_support::WriteFileBytes(log_path_, "");
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.log.temporary_log_path = log_path_;
    setup_.log.removal_program_path = "C:\\Program Files\\Remover\\instremove.exe";
  }

  // The exit code QuitSetup ended with, or no value when it returned.
  std::optional<UINT> Quit(int code, forms::Form* window = nullptr) {
    try {
      QuitSetup(setup_, window, code);
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    return std::nullopt;
  }

  std::vector<std::string> Texts(const testing_support::ScriptedMessageBoxes& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes.shown()) texts.push_back(box.text);
    return texts;
  }

  testing_support::TempDirectory directory_;
  std::string log_path_;
  ::Setup setup_;
  testing_support::ProgramEndCatcher end_;
  std::vector<std::string> started_;
  platform::Replaced<&platform::WindowsServices::StartProgram> start_{
      [this](const std::string& line) {
        started_.push_back(line);
        return true;
      }};
};

TEST_F(QuitSetupTest, TheUserLeavingIsConfirmedThenUndone) {
  testing_support::ScriptedMessageBoxes boxes({IDYES});
  EXPECT_EQ(Quit(session::kExitUserQuit), 3u);
  EXPECT_THAT(Texts(boxes),
              ElementsAre("Are you sure you want to Exit?",
                          "Quillora Rirovoz Setup was interrupted before your new software was fully "
                          "installed.\n\nYou can run Quillora Rirovoz Setup in its entirety at a later "
                          "time to complete the installation.",
                          "Setup will now start the application removal utility to remove temporary "
                          "installation files."));
  // 292 is 0x124: MB_YESNO (4), MB_ICONQUESTION (0x20) and MB_DEFBUTTON2 (0x100). The wider mask
  // keeps the default button in the check; with No as the default, Enter alone does not quit.
  EXPECT_EQ(boxes.shown()[0].flags & 0xFFF, 292u);
  EXPECT_EQ(boxes.shown()[1].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(boxes.shown()[2].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  std::string pid = std::to_string(GetCurrentProcessId());
  // The program is quoted for its blanks and the log is not. LongPathOf matters when the temporary
  // directory is given in short 8.3 names, since the command line carries the long form.
  EXPECT_THAT(started_, ElementsAre("\"C:\\Program Files\\Remover\\instremove.exe\" -n " +
                                    text::LongPathOf(log_path_) + " -e 3 -f -w " + pid));
}

TEST_F(QuitSetupTest, DecliningTheConfirmationReturnsAndChangesNothingElse) {
  setup_.setup_info.destination_directory = directory_.path();
  testing_support::WriteFileBytes(directory_ / "trautomk.app", "merge");
  // Both codes ask first. The single box in each pass shows that no closing message follows a No.
  for (int code : {session::kExitUserQuit, session::kExitAbort}) {
    testing_support::ScriptedMessageBoxes boxes({IDNO});
    EXPECT_EQ(Quit(code), std::nullopt) << code;
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
  EXPECT_TRUE(started_.empty());
  // The merge file goes before the question is asked.
  EXPECT_FALSE(testing_support::FileExists(directory_ / "trautomk.app"));
}

TEST_F(QuitSetupTest, AbortIsConfirmedWithThreeMessagesUnderTheMessageTitle) {
  testing_support::ScriptedMessageBoxes boxes({IDYES});
  EXPECT_EQ(Quit(session::kExitAbort), 4u);
  ASSERT_GE(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Setup is not yet complete.\n\nIf you quit now, this product will not be correctly "
            "installed.\n\nQuit the setup of this product?");
  EXPECT_EQ(boxes.shown()[0].title, "Setup Message");
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_THAT(started_[0], HasSubstr(" -e 2 -f -w "));
}

// Each row runs one code that asks no question. Failure gives its text, then the notice, then
// level 1; success gives its text alone and starts nothing; the silent code skips the closing text
// but still announces the removal. Code 9 has no case of its own and gets the interrupted text and
// level 1.
TEST_F(QuitSetupTest, ClosingMessageAndRemovalLevelFollowTheCode) {
  struct Case {
    int code;
    std::vector<std::string> texts;
    const char* level;  // null: the removal program is not started
  };
  const std::string starting =
      "Setup will now start the application removal utility to remove temporary installation files.";
  const std::string interrupted =
      "Quillora Rirovoz Setup was interrupted before your new software was fully installed.\n\n"
      "You can run Quillora Rirovoz Setup in its entirety at a later time to complete the "
      "installation.";
  for (const Case& c :
       {Case{session::kExitFailure,
             {"Quillora Rirovoz Setup was not completed successfully.", starting},
             " -e 1 -f"},
        Case{
            session::kExitSuccess, {"Quillora Rirovoz Setup was completed successfully."}, nullptr},
        Case{session::kExitSilent, {starting}, " -e 3 -f"},
        Case{9, {interrupted, starting}, " -e 1 -f"}}) {
    // The fixture lives through all rows, so the previous row's command line has to go before the
    // size is checked.
    started_.clear();
    testing_support::ScriptedMessageBoxes boxes;
    // The copies of what the installation replaced go only when nothing will be rolled back.
    int backups_discarded = 0;
    platform::Replaced<&platform::SetupToolkit::DiscardBackups> discard([&] {
      ++backups_discarded;
      return 0L;
    });
    // The code is handed on unchanged as the exit code, even 9.
    EXPECT_EQ(Quit(c.code), static_cast<UINT>(c.code));
    EXPECT_EQ(Texts(boxes), c.texts) << c.code;
    EXPECT_EQ(backups_discarded, c.level ? 0 : 1) << c.code;
    if (c.level) {
      ASSERT_EQ(started_.size(), 1u) << c.code;
      EXPECT_THAT(started_[0], HasSubstr(c.level));
    } else {
      EXPECT_TRUE(started_.empty()) << c.code;
    }
  }
}

TEST_F(QuitSetupTest, AFailureBeforeTheCommandLineWasReadStartsNothing) {
  // With no removal program to start, the notice that announces it is left out too. The empty
  // title leaves the blank in front of "Setup".
  setup_.log.removal_program_path.clear();
  setup_.session.application_title.clear();
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Quit(session::kExitFailure), 5u);
  EXPECT_THAT(Texts(boxes), ElementsAre(" Setup was not completed successfully."));
  EXPECT_TRUE(started_.empty());
}

TEST_F(QuitSetupTest, ARemovalProgramThatCannotStartIsReported) {
  platform::Replaced<&platform::WindowsServices::StartProgram> failing([](const std::string&) {
    // The error code is set as a failed start would leave it, for a caller that asks GetLastError.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  });
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Quit(session::kExitFailure), 5u);
  // The closing message and the notice come before the attempt, so the report is the third box;
  // the exit code stays 5.
  ASSERT_EQ(boxes.shown().size(), 3u);
  // The match begins at the blank line and leaves the text ahead of it unchecked.
  EXPECT_THAT(boxes.shown()[2].text,
              HasSubstr("\n\nError attempting to run the application removal program to remove "
                        "temporary installation files."));
  EXPECT_EQ(boxes.shown()[2].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(QuitSetupTest, UnloadsTheCallingDialogButNotTheBackgroundBeforeTheMessages) {
  forms::Form background(forms::FormDescription{"frmSetup", "Setup"});
  forms::Form dialog(forms::FormDescription{"frmWelcome", "Welcome"});
  background.Load();
  dialog.Load();
  setup_.session.background = &background;
  // Both flags start with the value the test rejects, so a run that shows no box fails.
  bool dialog_loaded_at_message = true, background_loaded_at_message = false;
  // The box is replaced directly because the forms must be looked at while it is up; once Quit is
  // back, the background is unloaded as well.
  platform::Replaced<&platform::WindowsServices::MessageBoxA> box(
      [&](HWND, LPCSTR, LPCSTR, UINT) {
        dialog_loaded_at_message = dialog.loaded();
        background_loaded_at_message = background.loaded();
        return IDOK;
      });
  EXPECT_EQ(Quit(session::kExitSuccess, &dialog), 6u);
  EXPECT_FALSE(dialog_loaded_at_message);
  EXPECT_TRUE(background_loaded_at_message);
  // The background stays loaded behind the message and is unloaded before the program ends.
  EXPECT_FALSE(background.loaded());
}

}  // namespace
}  // namespace driver
