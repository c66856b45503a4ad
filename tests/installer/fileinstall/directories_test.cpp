// Making destination directories: each level logged with the retry box around it, or quietly.

#include "installer/fileinstall/directories.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/session/install_log.h"
#include "tests/support/test_support.h"

namespace fileinstall {
namespace {

using platform::LogActionState;
using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

// The low twelve bits hold the box type, icon and default button. Modality and other higher bits
// are masked away, so the tests do not depend on them.
constexpr UINT kBoxKind = 0xFFF;  // buttons, icon and default button of a box's flags
constexpr char kMissingDrive[] = "Q:\\";

// The buffer starts zeroed, so a failed call yields an empty string. Windows gives the path
// without a trailing backslash unless it is a drive root, which lets tests compare it with a plain
// path.
std::string CurrentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

using Actions = std::vector<std::pair<std::string, LogActionState>>;

// Each test gets a fresh scratch directory holding its own live log. Member order matters:
// log_path_ is built from scratch_, so scratch_ must be declared first, and starting_directory_ is
// captured before any test can move the process elsewhere.
class DirectoriesTest : public ::testing::Test {
 protected:
  DirectoriesTest() {
    testing_support::SetStartUpTexts(setup_, "Tarn Ridge");
    session::EnableInstallLog(setup_.session, log_path_);
  }
  ~DirectoriesTest() override {
    // This runs before the members are destroyed. Windows refuses to remove a directory that is
    // some process's current one, and several tests leave the process inside scratch_.
    SetCurrentDirectoryA(starting_directory_.c_str());
    session::DisableInstallLog(setup_.session);
  }

  // The file is read and parsed anew on each call, so a test can look at the log between steps
  // while it is still enabled. Entries from earlier calls in the same test remain in it.
  platform::InstallLogContents Log() const {
    return platform::ParseInstallLog(testing_support::ReadFileBytes(log_path_));
  }
  // The log's "CreateDir" actions in order: the level each names and how it ended.
  Actions CreateDirActions() const {
    Actions actions;
    for (const platform::LogAction& action : Log().actions) {
      // A foreign key fails the test, but its action is still listed. The fatal ASSERT form cannot
      // be used in a function that returns a value.
      EXPECT_EQ(action.key, "CreateDir");
      actions.emplace_back(action.data, action.state);
    }
    return actions;
  }
  // The text of every error record in the log.
  std::vector<std::string> LoggedErrors() const {
    std::vector<std::string> errors;
    for (const platform::LogRecord& record : Log().records)
      if (record.kind == platform::LogRecordKind::kError) errors.push_back(record.fields.back());
    return errors;
  }
  // A file standing where a directory level must go.
  std::string FileInTheWay() const {
    // Windows cannot create a directory under a name that a file already holds, so making this
    // level fails until the file is deleted.
    std::string file = scratch_ / "F";
    testing_support::WriteFileBytes(file, "not a directory");
    return file;
  }

  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory scratch_;
  const std::string log_path_ = scratch_ / "install.log";
  const std::string starting_directory_ = CurrentDirectory();
  ::Setup setup_;
};

// The log holds each level in double quotes, so they are added here to let tests name plain paths.
std::pair<std::string, LogActionState> Committed(const std::string& level) {
  return {"\"" + level + "\"", LogActionState::kCommitted};
}
std::pair<std::string, LogActionState> Aborted(const std::string& level) {
  return {"\"" + level + "\"", LogActionState::kAborted};
}

TEST_F(DirectoriesTest, EachMissingLevelIsOneCommittedActionOpenedBeforeItIsMade) {
  std::vector<bool> existed_at_open;
  // The original action is saved before the replacement goes in. Fetching it inside the lambda
  // would find the lambda itself and recurse.
  const auto open_action = platform::Toolkit().NewAction;
  platform::Replaced<&platform::SetupToolkit::NewAction> watching([&](const std::string& key,
                                                                      const std::string& data) {
    // Strips the surrounding quotes: a six-character "C:\A" with its quotes gives the four
    // characters from index 1. The data must therefore be at least two characters long.
    existed_at_open.push_back(testing_support::DirectoryExists(data.substr(1, data.size() - 2)));
    return open_action(key, data);
  });
  std::string before = CurrentDirectory();

  // The trailing backslash must not produce a fourth, empty level.
  EXPECT_TRUE(CreateDirectoryLogged(setup_.session, scratch_ / "A\\B\\C\\"));

  std::string a = scratch_ / "A";
  EXPECT_EQ(CreateDirActions(),
            (Actions{Committed(a), Committed(a + "\\B"), Committed(a + "\\B\\C")}));
  EXPECT_EQ(existed_at_open, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(testing_support::DirectoryExists(a + "\\B\\C"));
  EXPECT_EQ(CurrentDirectory(), before);
}

TEST_F(DirectoriesTest, LevelsThatExistLeaveNoTrace) {
  ASSERT_TRUE(CreateDirectoryA((scratch_ / "A").c_str(), nullptr));
  EXPECT_TRUE(CreateDirectoryLogged(setup_.session, scratch_ / "A\\B"));
  EXPECT_EQ(CreateDirActions(), (Actions{Committed(scratch_ / "A\\B")}));

  ScriptedMessageBoxes boxes;
  EXPECT_TRUE(EnsureDirectoryPath(setup_.session, scratch_ / "A\\B\\"));
  EXPECT_TRUE(CreateDirectoryLogged(setup_.session, scratch_.path()));
  // Still the single action from the first call, because the log accumulates and neither later
  // call had anything to make.
  EXPECT_EQ(CreateDirActions().size(), 1u);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(DirectoriesTest, ARelativePathIsMadeBelowTheCurrentDirectoryAndLoggedInFull) {
  ASSERT_TRUE(SetCurrentDirectoryA(scratch_.path().c_str()));
  EXPECT_TRUE(CreateDirectoryLogged(setup_.session, "R\\S"));
  // The argument was relative, yet the logged levels carry the full path, so they stay meaningful
  // if the current directory changes later.
  EXPECT_EQ(CreateDirActions(),
            (Actions{Committed(scratch_ / "R"), Committed(scratch_ / "R\\S")}));
  EXPECT_TRUE(testing_support::DirectoryExists(scratch_ / "R\\S"));
}

TEST_F(DirectoriesTest, LevelsAreMadeOnARemovableDrive) {
  std::optional<std::string> root = testing_support::ExtraDriveRoot('e');
  ASSERT_TRUE(root);
  ASSERT_EQ(GetDriveTypeA(root->c_str()), static_cast<UINT>(DRIVE_REMOVABLE));

  EXPECT_TRUE(EnsureDirectoryPath(setup_.session, *root + "APP\\DATA", false));

  EXPECT_EQ(CreateDirActions(), (Actions{Committed("E:\\APP"), Committed("E:\\APP\\DATA")}));
  std::string backing = testing_support::WindowsPathOfUnix(*testing_support::ExtraDriveBacking('e'));
  // Looking in the directory behind the drive confirms the levels really landed there,
  // independently of the drive letter.
  EXPECT_TRUE(testing_support::DirectoryExists(backing + "\\APP\\DATA"));
}

TEST_F(DirectoriesTest, ALevelThatCannotBeMadeIsLoggedAbortedAndEndsTheWalk) {
  std::string made = scratch_ / "N";
  // Windows file names may not contain "<", so this level fails while its parent succeeds.
  std::string refused = made + "\\bad<name";

  EXPECT_FALSE(CreateDirectoryLogged(setup_.session, refused + "\\X"));

  // There is no entry for X, since the walk stops at the first failure. The level already made is
  // kept, not rolled back.
  EXPECT_EQ(CreateDirActions(), (Actions{Committed(made), Aborted(refused)}));
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Could not create directory: " + refused});
  EXPECT_TRUE(testing_support::DirectoryExists(made));
}

TEST_F(DirectoriesTest, OnAMissingDriveTheBoxOffersAbortRetryIgnoreAndIgnoreGivesFalse) {
  ASSERT_EQ(GetDriveTypeA(kMissingDrive), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  std::string path = std::string(kMissingDrive) + "APP\\DATA";
  ScriptedMessageBoxes boxes({IDIGNORE});

  EXPECT_FALSE(EnsureDirectoryPath(setup_.session, path));

  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Could not create directory:\n" + path);
  EXPECT_EQ(boxes.shown()[0].title, "Setup Message");
  // 306 is 2 for Abort, Retry and Ignore, plus 48 for the warning icon, plus 256 for the second
  // button, Retry, as default.
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, 306u);
  EXPECT_EQ(CreateDirActions(), (Actions{Aborted("Q:\\APP")}));
  std::vector<std::string> errors = LoggedErrors();
  // One failure leaves two records: the first names the level that failed, the second repeats the
  // box's text with the whole path requested. Only the start of the second is compared, as more
  // text follows it.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Could not create directory: Q:\\APP");
  EXPECT_EQ(errors[1].rfind("Could not create directory:\n" + path + "\n", 0), 0u) << errors[1];
}

TEST_F(DirectoriesTest, RetryMakesThePathOnceTheCauseIsGone) {
  std::string file = FileInTheWay();
  std::vector<std::string> texts;
  platform::Replaced<&platform::WindowsServices::MessageBoxA> clearing_the_way(
      [&](HWND, LPCSTR text, LPCSTR, UINT) {
        texts.push_back(text);
        DeleteFileA(file.c_str());
        return IDRETRY;
      });

  EXPECT_TRUE(EnsureDirectoryPath(setup_.session, file + "\\G"));

  EXPECT_EQ(texts.size(), 1u);
  EXPECT_TRUE(testing_support::DirectoryExists(file + "\\G"));
  // Retry walks the path again from the failed level, which therefore appears twice: aborted while
  // the file stood there, then committed.
  EXPECT_EQ(CreateDirActions(),
            (Actions{Aborted(file), Committed(file), Committed(file + "\\G")}));
}

TEST_F(DirectoriesTest, AbortEndsTheInstallationWithCode4OnceConfirmed) {
  std::string file = FileInTheWay();
  ScriptedMessageBoxes boxes({IDABORT, IDYES});
  try {
    EnsureDirectoryPath(setup_.session, file + "\\G");
    // Reached only if the call returns. Confirming the quit must instead surface as the
    // ProgramEnded exception.
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 4u);
  }
  // A lower bound, because only the first two boxes matter here and ending the installation may
  // show others.
  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text.rfind("Setup is not yet complete.", 0), 0u);
}

TEST_F(DirectoriesTest, DecliningToQuitTriesTheDirectoryAgain) {
  std::string file = FileInTheWay();
  // The answers go in order to the directory box, the quit question and the directory box shown
  // again.
  ScriptedMessageBoxes boxes({IDABORT, IDNO, IDIGNORE});

  EXPECT_FALSE(EnsureDirectoryPath(setup_.session, file + "\\G"));

  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[2].text, boxes.shown()[0].text);
  EXPECT_EQ(CreateDirActions(), (Actions{Aborted(file), Aborted(file)}));
}

TEST_F(DirectoriesTest, WithoutIgnoreTheBoxOffersRetryAndCancelAndCancelAsksToQuit) {
  std::string file = FileInTheWay();
  ScriptedMessageBoxes boxes({IDCANCEL, IDYES});
  try {
    EnsureDirectoryPath(setup_.session, file + "\\G", false);
    ADD_FAILURE() << "the installation went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 4u);
  }
  ASSERT_GE(boxes.shown().size(), 2u);
  // 309 is 5 for Retry and Cancel, plus the same 48 and 256 as in the box with Ignore.
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, 309u);
  EXPECT_EQ(boxes.shown()[1].text.rfind("Setup is not yet complete.", 0), 0u);
}

TEST_F(DirectoriesTest, QuietlyMakesEveryLevelUnloggedAndLeavesTheDeepestCurrent) {
  ScriptedMessageBoxes boxes;
  std::string path = scratch_ / "P\\Q";

  EXPECT_TRUE(CreatePathQuietly(setup_.session, path));
  EXPECT_EQ(CurrentDirectory(), path);
  // The path now exists and ends in a backslash; both must still count as success.
  EXPECT_TRUE(CreatePathQuietly(setup_.session, path + "\\"));

  EXPECT_TRUE(testing_support::DirectoryExists(path));
  EXPECT_TRUE(CreateDirActions().empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(setup_.session.busy_count, 0);
}

TEST_F(DirectoriesTest, QuietlyReportsAFailureInOneMessageAndGivesFalse) {
  for (const std::string& path : {std::string(kMissingDrive) + "APP", FileInTheWay() + "\\G"}) {
    // Declared inside the loop so that each path starts with an empty list of boxes.
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(CreatePathQuietly(setup_.session, path));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The message ends the path with a backslash even though the caller passed none.
    EXPECT_EQ(boxes.shown()[0].text,
              "Error While Attempting to Create Directories on Destination Drive.\n"
              "Try to create the following directory manualy after installation:\n" +
                  path + "\\");
    EXPECT_EQ(boxes.shown()[0].title, "Tarn Ridge");
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, 48u);
  }
  EXPECT_TRUE(LoggedErrors().empty());
  // The busy count must return to zero on failure as well as on success.
  EXPECT_EQ(setup_.session.busy_count, 0);
}

}  // namespace
}  // namespace fileinstall
