// The checked layer over the toolkit's logging calls.

#include "installer/session/install_log.h"

#include <gtest/gtest.h>

#include "installer/driver/setup.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace session {
namespace {

using testing_support::ProgramEnded;

// An empty field keeps its quotes, so two empty fields still give two quoted fields with the comma
// between them.
TEST(ActionDataTest, QuotesEachFieldAndJoinsTwoWithACommaAndABlank) {
  EXPECT_EQ(ActionData("C:\\APP"), "\"C:\\APP\"");
  EXPECT_EQ(ActionData("HKEY_LOCAL_MACHINE\\Software", "Path"),
            "\"HKEY_LOCAL_MACHINE\\Software\", \"Path\"");
  EXPECT_EQ(ActionData("", ""), "\"\", \"\"");
}

// Each test gets its own setup state. While the catcher lives, the end of the program reaches the
// test as a ProgramEnded exception carrying the exit code, so the test can go on and check it.
class CheckLogResultTest : public ::testing::Test {
 protected:
  ::Setup setup_;
  testing_support::ProgramEndCatcher end_;
};

TEST_F(CheckLogResultTest, AFailingNoteAnsweredWithOkGoesOn) {
  platform::Replaced<&platform::SetupToolkit::LogNote> failing_note(
      [](const std::string&) -> long { return 7; });
  testing_support::ScriptedMessageBoxes boxes({IDOK});
  WriteLogNote(setup_.session, "a note");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "An unexpected setup error has occurred!");
  // The mask keeps the button and icon bits and drops default-button and modality flags. The
  // expected value is 0x31: 0x01 for OK and Cancel, 0x30 for the exclamation icon.
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  // Once the user chooses to go on, the failure is over and the flag must be down again.
  EXPECT_FALSE(setup_.session.log.failure_in_progress);
}

TEST_F(CheckLogResultTest, AFailingNoteAnsweredWithCancelAborts) {
  platform::Replaced<&platform::SetupToolkit::AddActionNote> failing_note(
      [](const std::string&) -> long { return 1; });
  testing_support::ScriptedMessageBoxes boxes({IDCANCEL});
  try {
    AddLogActionNote(setup_.session, "a note");
    // Reached only if the call returns, which means that Cancel did not end the installation.
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 4u);
  }
}

TEST_F(CheckLogResultTest, EveryOtherFailureStopsWithTheSameMessage) {
  // A small positive, a negative and the largest 32-bit signed result, so a check for one sign or
  // one particular value would not pass.
  for (long result : {1L, -1L, 0x7fffffffL}) {
    platform::Replaced<&platform::SetupToolkit::NewAction> failing_action(
        [result](const std::string&, const std::string&) { return result; });
    testing_support::ScriptedMessageBoxes boxes;
    try {
      NewLogAction(setup_.session, kPrivateFile, ActionData("C:\\APP\\A.EXE"));
      ADD_FAILURE() << "the installation went on after result " << result;
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.exit_code, 4u);
    }
    // Stops here if no box was shown, since the next lines index the first one. Ending the program
    // may show further boxes, so the exact number is not checked.
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text, "An unexpected setup error has occurred!");
    // MB_OK is zero, so the masked value is the icon's 0x30 alone: unlike a failing note, this
    // failure offers no way to continue.
    EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    // The three rounds share one setup, and the flag is lowered by hand so that each round starts
    // as a first failure.
    setup_.session.log.failure_in_progress = false;
  }
}

// What the toolkit says of a failure comes first: here the file it could not read to record
// it before its change. The action is on no record, and the installation ends as for any
// logging failure.
TEST_F(CheckLogResultTest, AnActionWhoseThingCannotBeReadSaysWhatAndEnds) {
  testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
  testing_support::TempDirectory root;
  const std::string log = root / "INSTLOG.000";
  const std::string file = root / "QUILL.EXE";
  testing_support::WriteFileBytes(file, "the user's");
  EnableInstallLog(setup_.session, log);
  // Only the lookup of this one file fails; other paths go to the real call, so the log and the
  // temporary directory keep working. The lambda refers to the replacement it initializes, which
  // works because it runs only after construction.
  platform::Replaced<&platform::WindowsServices::FindFirstFileA> denied(
      [&](LPCSTR path, LPWIN32_FIND_DATAA found) {
        if (std::string(path) != file) return denied.original()(path, found);
        // Set just before returning, as the real call would leave it, because the expected message
        // contains the text of this error.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      });
  // The first answer is for the error message, the second for a box that follows while the program
  // ends.
  testing_support::ScriptedMessageBoxes boxes({IDOK, IDYES});
  try {
    NewLogAction(setup_.session, kPrivateFile, ActionData(file));
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 4u);
  }
  ASSERT_GE(boxes.shown().size(), 2u);
  // Both parts stand in one box: the specific reason, a blank line, then the general message.
  EXPECT_EQ(boxes.shown()[0].text,
            "The file " + file +
                " cannot be read, so the install log cannot record it before it is changed: " +
                platform::SystemErrorText(ERROR_ACCESS_DENIED) + "\n\n" +
                "An unexpected setup error has occurred!");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(boxes.shown()[0].title, setup_.session.setup_title);
  EXPECT_EQ(testing_support::ReadFileBytes(file), "the user's");
  platform::InstallLogContents contents =
      platform::ParseInstallLog(testing_support::ReadFileBytes(log));
  EXPECT_TRUE(contents.sound()) << platform::DescribeProblems(contents);
  EXPECT_TRUE(contents.actions.empty()) << "nothing a rollback could take for absent";
  // The failed start must not leave an action open, or later log calls would count as part of it.
  EXPECT_FALSE(IsWithinLogAction());
}

// The failing commit starts the report, and the calls made while ending fail as well. The exit
// code is then 5 instead of the 4 that a single failure gives.
TEST_F(CheckLogResultTest, AFailureWhileOneIsReportedStopsLoggingAndEnds) {
  // Every logging call fails, the exit routine's own included: the installation must end.
  long disable_calls = 0;
  platform::Replaced<&platform::SetupToolkit::CommitAction> failing_commit([] { return 1L; });
  platform::Replaced<&platform::SetupToolkit::DisableLogging> failing_disable([&] {
    ++disable_calls;
    return 1L;
  });
  platform::Replaced<&platform::SetupToolkit::LogError> failing_error(
      [](const std::string&, const std::string&, const std::string&) { return 1L; });
  testing_support::ScriptedMessageBoxes boxes;
  try {
    CommitLogAction(setup_.session);
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 5u);
  }
  // An attempt to turn logging off must have been made, even though that attempt fails too.
  EXPECT_GE(disable_calls, 1);
}

}  // namespace
}  // namespace session
