// The checked layer over the toolkit's logging calls.

#include "installer/session/install_log.h"

#include <gtest/gtest.h>

#include "installer/driver/setup.h"
#include "installer/platform/setup_toolkit.h"
#include "tests/support/test_support.h"

namespace session {
namespace {

using testing_support::ProgramEnded;

TEST(ActionDataTest, QuotesEachFieldAndJoinsTwoWithACommaAndABlank) {
  EXPECT_EQ(ActionData("C:\\APP"), "\"C:\\APP\"");
  EXPECT_EQ(ActionData("HKEY_LOCAL_MACHINE\\Software", "Path"),
            "\"HKEY_LOCAL_MACHINE\\Software\", \"Path\"");
  EXPECT_EQ(ActionData("", ""), "\"\", \"\"");
}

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
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_FALSE(setup_.session.log.failure_in_progress);
}

TEST_F(CheckLogResultTest, AFailingNoteAnsweredWithCancelAborts) {
  platform::Replaced<&platform::SetupToolkit::AddActionNote> failing_note(
      [](const std::string&) -> long { return 1; });
  testing_support::ScriptedMessageBoxes boxes({IDCANCEL});
  try {
    AddLogActionNote(setup_.session, "a note");
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 4u);
  }
}

TEST_F(CheckLogResultTest, EveryOtherFailureStopsWithTheSameMessage) {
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
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text, "An unexpected setup error has occurred!");
    EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    setup_.session.log.failure_in_progress = false;
  }
}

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
  EXPECT_GE(disable_calls, 1);
}

}  // namespace
}  // namespace session
