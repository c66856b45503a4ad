// Faults while copying: real ones that Wine produces (a destination held open, a read-only
// destination, a full drive, a missing source, a disk not in the drive) and the version
// installer's other answers, made through the services seam. Each is checked on the screen,
// on the disk and in the install log.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/platform/before_image.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/windows_services.h"
#include "installer/session/message_text.h"
#include "installer/session/messages.h"
#include "installer/session/own_texts.h"
#include "tests/installer/fileinstall/file_install_fixture.h"

namespace fileinstall {
namespace {

using platform::LogActionState;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::ShownMessageBox;
using testing_support::WriteFileBytes;

// A line date after every file the test makes: the file on disk is older.
constexpr char kFutureDate[] = "1/1/2030";
constexpr UINT kExclamationOk = MB_OK | MB_ICONEXCLAMATION;
constexpr UINT kOkCancel = MB_OKCANCEL | MB_ICONEXCLAMATION;

std::string Message(int number) { return session::LoadMessage(number); }

// Builds one line of the files section, for example
// "1,,BUSY.DLL,BUSY.DLL,$(AppPath),,,1/1/2030,10". The second field is empty because the file is
// not split, and the last is the size of 10 that the progress count adds up.
std::string Line(const std::string& name, int disk = 1) {
  return std::to_string(disk) + ",," + name + "," + name + ",$(AppPath),,," + kFutureDate + ",10";
}

std::vector<std::string> Texts(const std::vector<ShownMessageBox>& boxes) {
  std::vector<std::string> texts;
  for (const ShownMessageBox& box : boxes) texts.push_back(box.text);
  return texts;
}

using CopyFaultsTest = FileInstallTest;

// Follows one file through a failed attempt, the question, and a retry that succeeds. The log must
// end with a committed action whose backup holds the old contents.
TEST_F(CopyFaultsTest, ADestinationHeldOpenWithoutSharingIsInstalledOnceFreed) {
  std::string busy = destination_ / "BUSY.DLL";
  WriteFileBytes(busy, "old");
  WriteSource("BUSY.DLL", "new");
  WriteFilesSection({Line("BUSY.DLL")});
  // A share mode of 0 keeps everyone else from opening the file, so it can be neither copied aside
  // nor replaced until this handle is closed.
  HANDLE held = CreateFileA(busy.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ActingUser user([&](const ShownMessageBox&) {
    // The handle is closed while the box is up, so the retry right after it finds the file free.
    // The exchange leaves the invalid value behind, so a further box could not close the handle
    // twice.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
    return IDRETRY;
  });

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(user.shown().size(), 1u) << testing::PrintToString(Texts(user.shown()));
  EXPECT_EQ(user.shown()[0].text, busy + "\n\n" + Message(436));
  EXPECT_EQ(user.shown()[0].flags & kBoxKind, kAbortRetryIgnore);
  EXPECT_EQ(user.shown()[0].title, setup_.session.setup_title);
  EXPECT_EQ(ReadFileBytes(busy), "new");
  // The finished directory holds the installed file alone, so no temporary copy from the failed
  // first attempt remains.
  EXPECT_EQ(FilesIn(destination_.path()), (std::vector<std::string>{"BUSY.DLL"}));
  ASSERT_EQ(FileActions().size(), 1u);
  EXPECT_EQ(FileActions()[0].state, LogActionState::kCommitted);
  // The old file could not be copied aside while it was held; it was before the retry
  // replaced it, so a rollback can still put it back.
  std::optional<platform::BeforeImage> last =
      platform::DecodeBeforeImage(FileActions()[0].before.back());
  ASSERT_TRUE(last);
  ASSERT_FALSE(last->backup.empty());
  EXPECT_EQ(ReadFileBytes(last->backup), "old");
}

// Ignore on the first file leads to a second question, whether to ignore really is meant. Yes is
// remembered for the run, so Ignore on the second file takes effect at once, which makes three
// boxes for two files.
TEST_F(CopyFaultsTest, IgnoringTwoWriteProtectedFilesAsksTheIgnoreQuestionOnce) {
  for (const char* name : {"RO1.TXT", "RO2.TXT"}) {
    WriteFileBytes(destination_ / name, "protected");
    ASSERT_TRUE(SetFileAttributesA((destination_ / name).c_str(), FILE_ATTRIBUTE_READONLY));
    WriteSource(name, "new");
  }
  WriteFilesSection({Line("RO1.TXT"), Line("RO2.TXT")});
  ScriptedMessageBoxes boxes({IDIGNORE, IDYES, IDIGNORE});

  EXPECT_EQ(Install(), std::nullopt);

  // The slash operator binds tighter than the plus, so the path is joined first and the message
  // text is then added to it.
  std::string first = destination_ / "RO1.TXT" + "\n\n" + Message(432);
  // The ignore question repeats the whole fault text and adds message 446, so the user still sees
  // which file is meant.
  EXPECT_EQ(Texts(boxes.shown()),
            (std::vector<std::string>{first, first + "\n\n" + Message(446),
                                      destination_ / "RO2.TXT" + "\n\n" + Message(432)}));
  EXPECT_EQ(boxes.shown()[1].flags & kBoxKind, kYesNoQuestion);
  EXPECT_EQ(boxes.shown()[1].title, setup_.session.setup_title);
  EXPECT_EQ(ReadFileBytes(destination_ / "RO1.TXT"), "protected");
  EXPECT_EQ(ReadFileBytes(destination_ / "RO2.TXT"), "protected");
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].state, LogActionState::kAborted);
  EXPECT_EQ(actions[1].state, LogActionState::kAborted);
}

// No to the ignore question must lead back to another attempt at the same file, not to skipping
// it.
TEST_F(CopyFaultsTest, NoToTheIgnoreQuestionTriesAgain) {
  std::string protected_file = destination_ / "RO.TXT";
  WriteFileBytes(protected_file, "protected");
  ASSERT_TRUE(SetFileAttributesA(protected_file.c_str(), FILE_ATTRIBUTE_READONLY));
  WriteSource("RO.TXT", "new");
  WriteFilesSection({Line("RO.TXT")});
  ActingUser user([&](const ShownMessageBox& box) {
    // The ignore question is recognised by its ending. Write protection is lifted before No is
    // answered, so the next attempt succeeds; if it stayed on, the same two boxes would come round
    // again without end.
    if (box.text.ends_with(Message(446))) {
      SetFileAttributesA(protected_file.c_str(), FILE_ATTRIBUTE_NORMAL);
      return IDNO;
    }
    return IDIGNORE;
  });

  EXPECT_EQ(Install(), std::nullopt);

  EXPECT_EQ(user.shown().size(), 2u);
  EXPECT_EQ(ReadFileBytes(protected_file), "new");
  EXPECT_EQ(FileActions()[0].state, LogActionState::kCommitted);
}

// The file has to be larger than the room on the small extra drive, so the fault comes from a real
// write. After Ignore the action is aborted and the directory is empty again.
TEST_F(CopyFaultsTest, AFullDestinationDriveAsksAndLeavesNothingBehindWhenIgnored) {
  if (!testing_support::FullDiskSkipReason().empty())
    GTEST_SKIP() << testing_support::FullDiskSkipReason();
  std::optional<std::string> root = testing_support::ExtraDriveRoot('x');
  ASSERT_TRUE(root);
  setup_.setup_info.destination_directory = *root + "APP\\";
  WriteSource("BIG.DAT", std::string(1024 * 1024, 'b'));
  WriteFilesSection({Line("BIG.DAT")});
  ScriptedMessageBoxes boxes({IDIGNORE, IDYES});

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(boxes.shown().size(), 2u);
  // Message 434 is completed with the destination's drive, the first two characters of the root,
  // such as "X:".
  EXPECT_EQ(boxes.shown()[0].text,
            *root + "APP\\BIG.DAT\n\n" + Message(434) + root->substr(0, 2));
  // Neither the empty file made for the attempt nor the version installer's half copy.
  EXPECT_EQ(FilesIn(*root + "APP\\"), std::vector<std::string>{});
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].state, LogActionState::kAborted);
}

// The join of a split file fails here, before the version installer gets a whole file. The two
// pieces of 400 KB make up the 819200 bytes the line names, and the box names the second piece, so
// the first one still fitted.
TEST_F(CopyFaultsTest, AFullTemporaryDriveStopsTheJoinAndTheSplitFileIsSkipped) {
  if (!testing_support::FullDiskSkipReason().empty())
    GTEST_SKIP() << testing_support::FullDiskSkipReason();
  std::optional<std::string> root = testing_support::ExtraDriveRoot('x');
  ASSERT_TRUE(root);
  setup_.disk.temporary_directory = *root;
  WriteSource("PART.1", std::string(400 * 1024, '1'));
  WriteSource("PART.2", std::string(400 * 1024, '2'));
  WriteFilesSection({"1,SPLIT,PART.1,WHOLE.DAT,$(AppPath),,," + std::string(kFutureDate) + ",819200",
                     "1,,PART.2,WHOLE.DAT"});
  ScriptedMessageBoxes boxes({IDIGNORE});

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(boxes.shown().size(), 1u);
  // Only the end of the text is compared, since the part before it is not fixed by this test.
  EXPECT_TRUE(boxes.shown()[0].text.ends_with(
      "\n\n" + Message(405) + "\n" + source_ / "PART.2" + "\n\n" + Message(406)))
      << boxes.shown()[0].text;
  // Faults of reading and joining carry the message title, while those the version installer
  // reports carry the setup title. Other tests here check the second kind.
  EXPECT_EQ(boxes.shown()[0].title, setup_.session.message_title);
  // The half-joined assembly file must go when the split file is skipped, or it would go on
  // filling the temporary drive.
  EXPECT_FALSE(FileExists(*root + "SETUPTMP.CCT"));
  EXPECT_FALSE(FileExists(destination_ / "WHOLE.DAT"));
  EXPECT_EQ(FileActions()[0].state, LogActionState::kAborted);
}

// Abort brings up a confirmation, and No to that returns to the question about the same file. The
// file must not be skipped or the run ended on the way.
TEST_F(CopyFaultsTest, AMissingSourceIsAskedForUntilItIsThere) {
  WriteFilesSection({Line("LATE.TXT")});
  // Abort, declined; then the file turns up and Retry finds it.
  ActingUser user([&](const ShownMessageBox& box) {
    // The box being answered is already counted, so the first call sees a size of 1.
    switch (user.shown().size()) {
      case 1: return IDABORT;
      case 2: return IDNO;
      default:
        EXPECT_EQ(box.text, Message(403) + "\n\n" + source_ / "LATE.TXT");
        WriteSource("LATE.TXT", "late");
        return IDRETRY;
    }
  });

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(user.shown().size(), 3u);
  EXPECT_EQ(user.shown()[0].text, Message(403) + "\n\n" + source_ / "LATE.TXT");
  EXPECT_EQ(user.shown()[0].flags & kBoxKind, kAbortRetryIgnore);
  EXPECT_EQ(user.shown()[0].title, setup_.session.message_title);
  EXPECT_EQ(ReadFileBytes(destination_ / "LATE.TXT"), "late");
  EXPECT_EQ(FileActions()[0].state, LogActionState::kCommitted);
}

// A file that is left out must neither stop the walk through the section nor hold back the
// progress count.
TEST_F(CopyFaultsTest, AnIgnoredMissingSourceIsSkippedAndTheNextFileGoesOn) {
  WriteSource("HERE.TXT", "here");
  WriteFilesSection({Line("GONE.TXT"), Line("HERE.TXT")});
  // The two lines have a size of 10 each, so 20 is the total the bar works towards.
  setup_.disk.total_copy_size = 20;
  ScriptedMessageBoxes boxes({IDIGNORE});

  EXPECT_EQ(Install(), std::nullopt);

  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_FALSE(FileExists(destination_ / "GONE.TXT"));
  EXPECT_EQ(ReadFileBytes(destination_ / "HERE.TXT"), "here");
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].state, LogActionState::kAborted);
  EXPECT_EQ(actions[1].state, LogActionState::kCommitted);
  // The skipped file's 10 is counted as well as the copied one's. Otherwise the bar could not
  // reach its end once a file had been ignored.
  EXPECT_EQ(setup_.files.copied_size, 20);
}

// One file is left out by the user's choice and one by a failure that offers no choice. Both must
// leave a warning in the log, in the order of the section, and the file that was installed must
// leave none.
TEST_F(CopyFaultsTest, EachFileLeftOutIsNamedInTheLogAndInItsReport) {
  WriteSource("BAD.TXT", "bad");
  WriteSource("HERE.TXT", "here");
  WriteFilesSection({Line("GONE.TXT"), Line("BAD.TXT"), Line("HERE.TXT")});
  // The replacement lasts as long as this object. It fails one file only and hands the others to
  // the real function, so HERE.TXT is truly installed.
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
      [&](DWORD flags, LPSTR source, LPSTR destination, LPSTR source_directory,
          LPSTR destination_directory, LPSTR current, LPSTR temporary, PUINT size) -> DWORD {
        if (lstrcmpiA(destination, "BAD.TXT") == 0) return 0x2000;  // cannot rename
        return installer.original()(flags, source, destination, source_directory,
                                    destination_directory, current, temporary, size);
      });
  // Ignore for the missing source; the report of BAD.TXT has only OK.
  ScriptedMessageBoxes boxes({IDIGNORE});

  EXPECT_EQ(Install(), std::nullopt);

  // Two boxes appear for one scripted answer, because the report with only OK does not take one
  // from the list.
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, destination_ / "BAD.TXT" + "\n\n" + Message(440) + Message(444));
  EXPECT_EQ(
      LogWarnings(),
      (std::vector<std::string>{
          session::FillPlaceholders(session::kFileLeftOutText, {{"|1", destination_ / "GONE.TXT"}}),
          session::FillPlaceholders(session::kFileLeftOutText,
                                    {{"|1", destination_ / "BAD.TXT"}})}));
  EXPECT_EQ(ReadFileBytes(destination_ / "HERE.TXT"), "here");
}

// Abort followed by Yes ends the run. Install then returns the exit code, whereas it returns
// nothing after a run that got to its end, and the action already opened must be closed as aborted
// and not left pending.
TEST_F(CopyFaultsTest, AbortingForAMissingSourceEndsTheInstallationWithItsActionAborted) {
  WriteFilesSection({Line("GONE.TXT")});
  ScriptedMessageBoxes boxes({IDABORT, IDYES});

  EXPECT_EQ(Install(), session::kExitAbort);

  EXPECT_FALSE(FileExists(destination_ / "GONE.TXT"));
  ASSERT_EQ(FileActions().size(), 1u);
  EXPECT_EQ(FileActions()[0].state, LogActionState::kAborted);
}

// A file in the way that cannot be looked at (its directory entry may not be read) cannot be
// recorded before it is replaced: a rollback must never take it for absent and delete it. The
// installation ends as for any logging failure, saying what could not be read, with the file
// as it was and nothing on record for it.
TEST_F(CopyFaultsTest, ADestinationThatCannotBeReadEndsTheInstallationAndStaysAsItWas) {
  const std::string unreadable = destination_ / "LOCKED.DLL";
  WriteFileBytes(unreadable, "the user's");
  WriteSource("LOCKED.DLL", "new");
  WriteFilesSection({Line("LOCKED.DLL")});
  platform::Replaced<&platform::WindowsServices::FindFirstFileA> denied(
      [&](LPCSTR path, LPWIN32_FIND_DATAA found) {
        // Only the lookup of this one path is refused. Others go through to the real function, so
        // the rest of the installation works as usual.
        if (std::string(path) != unreadable) return denied.original()(path, found);
        // The error code must be set before returning, because the text of the first box is made
        // from it.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      });
  // Two answers are enough for three boxes: OK to the logging failure and Yes to leaving. The last
  // box only tells the user that the installation was interrupted.
  ScriptedMessageBoxes boxes({IDOK, IDYES});

  EXPECT_EQ(Install(), session::kExitAbort);

  ASSERT_EQ(boxes.shown().size(), 3u) << testing::PrintToString(Texts(boxes.shown()));
  EXPECT_EQ(boxes.shown()[0].text,
            "The file " + unreadable +
                " cannot be read, so the install log cannot record it before it is changed: " +
                platform::SystemErrorText(ERROR_ACCESS_DENIED) + "\n\n" + Message(507));
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, kExclamationOk);
  EXPECT_EQ(boxes.shown()[1].flags & kBoxKind, kYesNoQuestion) << "leave the installation?";
  EXPECT_NE(boxes.shown()[2].text.find("interrupted"), std::string::npos) << "and it was left";
  EXPECT_EQ(ReadFileBytes(unreadable), "the user's");
  EXPECT_TRUE(FileActions().empty());
  // The log has to stay readable after the failure, so that what was recorded before it can still
  // be rolled back.
  EXPECT_TRUE(Log().sound()) << platform::DescribeProblems(Log());
}

// The first file is on the drive and the second is not, so only the change to disk 2 asks. Cancel
// leads to the exit question, and No to that brings the same request back.
TEST_F(CopyFaultsTest, ADiskNotInTheRemovableDriveIsAskedForWithABox) {
  std::optional<std::string> root = testing_support::ExtraDriveRoot('f');
  ASSERT_TRUE(root);
  setup_.setup_info.source_directory = *root;
  WriteFileBytes(*root + "DISK1.TXT", "one");
  WriteFilesSection({Line("DISK1.TXT", 1), Line("DISK2.TXT", 2)});
  // The request is put together from several messages with the disk number and the drive between
  // them, here "2" and a text such as "F:".
  std::string insert = Message(423) + "\n" + Message(424) + "2" + Message(425) + root->substr(0, 2);
  // Cancel, declined; then the disk is inserted and OK finds the file.
  ActingUser user([&](const ShownMessageBox&) {
    switch (user.shown().size()) {
      case 1: return IDCANCEL;
      case 2: return IDNO;
      default:
        WriteFileBytes(*root + "DISK2.TXT", "two");
        return IDOK;
    }
  });

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(user.shown().size(), 3u);
  EXPECT_EQ(user.shown()[0].text, insert);
  EXPECT_EQ(user.shown()[0].flags & kBoxKind, kOkCancel);
  EXPECT_EQ(user.shown()[0].title, setup_.session.message_title);
  EXPECT_EQ(user.shown()[1].text, Message(411));
  EXPECT_EQ(user.shown()[2].text, insert);
  // The test did not set the drive type; it was found out from the source directory during the
  // run.
  EXPECT_EQ(setup_.files.source_drive_type, DRIVE_REMOVABLE);
  EXPECT_EQ(setup_.files.current_source_disk, 2);
  EXPECT_EQ(ReadFileBytes(destination_ / "DISK1.TXT"), "one");
  EXPECT_EQ(ReadFileBytes(destination_ / "DISK2.TXT"), "two");
}

TEST_F(CopyFaultsTest, ANetworkSourceAsksForTheConnection) {
  // The source is really a local directory. Setting the type beforehand is what makes the engine
  // ask about the connection, and the text then names the drive but no disk number.
  setup_.files.source_drive_type = DRIVE_REMOTE;
  WriteFilesSection({Line("NET.TXT", 2)});
  ActingUser user([&](const ShownMessageBox&) {
    WriteSource("NET.TXT", "net");
    return IDOK;
  });

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(user.shown().size(), 1u);
  EXPECT_EQ(user.shown()[0].text, Message(445) + source_.path().substr(0, 2));
  EXPECT_EQ(ReadFileBytes(destination_ / "NET.TXT"), "net");
}

// The version installer's answers that Wine does not give, made through the seam.
class InjectedResultTest : public FileInstallTest {
 protected:
  void SetUp() override {
    FileInstallTest::SetUp();
    WriteSource("FILE.TXT", "new");
  }
  // Installs FILE.TXT under its own action, as the section walk does.
  bool InstallTheFile() {
    OpenFileAction(setup_.session, setup_.files, "PrivateFile", destination_ / "FILE.TXT");
    const std::string destination = destination_ / "FILE.TXT";
    // The last argument tells whether the destination is there before the attempt. It has to be
    // read now, since the attempt itself may make an empty file of that name.
    return InstallOneFile(setup_.session, setup_.files, setup_.registry, source_.path(),
                          destination_.path(), "FILE.TXT", "FILE.TXT", false,
                          GetFileAttributesA(destination.c_str()) != INVALID_FILE_ATTRIBUTES);
  }
  // The newest action is the one that counts. Tests that loop call InstallTheFile several times in
  // one log, so the actions of earlier cases come before it.
  LogActionState LastActionState() const { return FileActions().back().state; }
};

// Each of these bits must offer Abort, Retry and Ignore. The replacement returns the bit without
// touching the disk, so what is checked afterwards is the work of the engine alone.
TEST_F(InjectedResultTest, EachFaultTheUserMayCureIsAskedAbout) {
  // With the ignore question marked as already answered, Ignore skips the file directly and each
  // case shows exactly one box.
  setup_.files.ignore_warning_given = true;
  const std::vector<std::pair<DWORD, int>> cases = {{0x40, 432},  {0x80, 433},  {0x100, 434},
                                                    {0x200, 435}, {0x400, 436}, {0x8000, 437}};
  for (const auto& [bit, message] : cases) {
    platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
        [bit](DWORD, LPSTR, LPSTR, LPSTR, LPSTR, LPSTR, LPSTR, PUINT) { return bit; });
    ScriptedMessageBoxes boxes({IDIGNORE});

    EXPECT_FALSE(InstallTheFile()) << bit;

    std::string text = destination_ / "FILE.TXT" + "\n\n" + Message(message);
    // Message 434, for the full drive, is the only one of the six that ends with the destination's
    // drive.
    if (bit == 0x100) text += destination_.path().substr(0, 2);
    ASSERT_EQ(boxes.shown().size(), 1u) << bit;
    EXPECT_EQ(boxes.shown()[0].text, text);
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, kAbortRetryIgnore);
    EXPECT_EQ(LastActionState(), LogActionState::kAborted) << bit;
    // The empty file made for the attempt goes again.
    EXPECT_FALSE(FileExists(destination_ / "FILE.TXT")) << bit;
  }
}

// These failures cannot be cured by trying again, so the box has only OK and the file is skipped.
// 0x4000 and 0x2 have no reason text, and message 444 then follows the path directly.
TEST_F(InjectedResultTest, EveryOtherFailureIsReportedAndTheFileSkipped) {
  const std::vector<std::pair<DWORD, std::string>> cases = {
      {0x800, Message(438)},   {0x1000, Message(439)},  {0x2000, Message(440)},
      {0x10000, Message(441)}, {0x20000, Message(442)}, {0x40000, Message(443)},
      {0x4000, ""},            {0x2, ""}};
  for (const auto& [bit, reason] : cases) {
    platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
        [bit](DWORD, LPSTR, LPSTR, LPSTR, LPSTR, LPSTR, LPSTR, PUINT) { return bit; });
    ScriptedMessageBoxes boxes;

    EXPECT_FALSE(InstallTheFile()) << bit;

    ASSERT_EQ(boxes.shown().size(), 1u) << bit;
    EXPECT_EQ(boxes.shown()[0].text, destination_ / "FILE.TXT" + "\n\n" + reason + Message(444));
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, kExclamationOk);
    EXPECT_EQ(boxes.shown()[0].title, setup_.session.setup_title);
    EXPECT_EQ(LastActionState(), LogActionState::kAborted) << bit;
  }
}

// Each Retry must call the version installer once more with no limit after the first. Two answers
// of 0x80 give two boxes, and the third call does the real installation.
TEST_F(InjectedResultTest, RetryingAFileInUseInstallsItOnceFree) {
  int calls = 0;
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
      [&](DWORD flags, LPSTR source, LPSTR destination, LPSTR source_directory,
          LPSTR destination_directory, LPSTR current, LPSTR temporary, PUINT size) -> DWORD {
        if (++calls <= 2) return 0x80;
        return installer.original()(flags, source, destination, source_directory,
                                    destination_directory, current, temporary, size);
      });
  ScriptedMessageBoxes boxes({IDRETRY, IDRETRY});

  EXPECT_TRUE(InstallTheFile());

  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Texts(boxes.shown()),
            std::vector<std::string>(2, destination_ / "FILE.TXT" + "\n\n" + Message(433)));
  EXPECT_EQ(ReadFileBytes(destination_ / "FILE.TXT"), "new");
  EXPECT_EQ(LastActionState(), LogActionState::kCommitted);
  // A file that was installed leaves note 2001 in its action; one kept because the source is older
  // leaves note 2000, as the next test shows.
  EXPECT_EQ(FileActions().back().notes, (std::vector<std::string>{Message(2001)}));
}

TEST_F(InjectedResultTest, TemporaryCopiesLeftBehindAreDeleted) {
  // The first attempt leaves a temporary copy and meets a write-protected file; the retry
  // must not find it, and the second attempt's copy goes at the end.
  std::vector<std::string> present_at_call;
  int calls = 0;
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
      [&](DWORD, LPSTR, LPSTR, LPSTR, LPSTR destination_directory, LPSTR, LPSTR temporary,
          PUINT size) -> DWORD {
        // Records whether the first temporary copy is on the disk at the moment of each call. The
        // second entry is the telling one: it is empty only if the copy was deleted before the
        // retry.
        present_at_call.push_back(FileExists(destination_ / "VER1.TMP") ? "VER1" : "");
        std::string name = "VER" + std::to_string(++calls) + ".TMP";
        WriteFileBytes(std::string(destination_directory) + name, "copy");
        // On entry the size is the room in the buffer for the temporary name. lstrcpynA counts the
        // closing null within it, so the name cannot run past the end.
        EXPECT_EQ(*size, 255u);
        lstrcpynA(temporary, name.c_str(), static_cast<int>(*size));
        // 0x41 is write protection (0x40) with a temporary copy left (0x1), which asks the user.
        // 0x7 is a source older than the file on disk, again with a copy left, which ends the
        // attempt without a question.
        return calls == 1 ? 0x41 : 0x7;
      });
  ScriptedMessageBoxes boxes({IDRETRY});

  // Keeping a newer file on disk counts as success, so the result is true although nothing was
  // replaced.
  EXPECT_TRUE(InstallTheFile());

  EXPECT_EQ(present_at_call, (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(FileExists(destination_ / "VER2.TMP"));
  EXPECT_TRUE(setup_.files.temporary_name.empty());
  EXPECT_EQ(FileActions().back().notes, (std::vector<std::string>{Message(2000)}));
}

// An exception out of the version installer's call must not escape as it is. It ends the program
// with the failure code, and the action and the temporary file are cleared up before that.
TEST_F(InjectedResultTest, AFailingCallOfTheVersionInstallerEndsTheInstallation) {
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
      [](DWORD, LPSTR, LPSTR, LPSTR, LPSTR, LPSTR, LPSTR, PUINT) -> DWORD {
        throw platform::SetupError(platform::kErrorHelperLibrary, "VERSION.DLL is missing");
      });
  ScriptedMessageBoxes boxes;
  // Stays empty if the program does not end, so the comparison below fails in that case as well as
  // for a wrong code.
  std::optional<UINT> code;
  try {
    InstallTheFile();
  } catch (const ProgramEnded& ended) {
    code = ended.exit_code;
  }
  EXPECT_EQ(code, session::kExitFailure);
  EXPECT_EQ(FileActions().back().state, LogActionState::kAborted);
  // The temporary copy made for the call goes with it.
  EXPECT_FALSE(FileExists(destination_ / "~INS0001.TMP"));
}

TEST_F(CopyFaultsTest, AnAssemblyFileThatCannotBeMadeSkipsTheSplitFile) {
  // The directory does not exist, so the assembly file cannot be created in it.
  setup_.disk.temporary_directory = temporary_ / "MISSING\\";
  // The second piece is deliberately not written. The single box shows that after Ignore the
  // remaining pieces are passed over, not asked for.
  WriteSource("PART.1", "one");
  WriteFilesSection({"1,SPLIT,PART.1,WHOLE.DAT,$(AppPath),,," + std::string(kFutureDate) + ",6",
                     "1,,PART.2,WHOLE.DAT"});
  ScriptedMessageBoxes boxes({IDIGNORE});

  EXPECT_EQ(Install(), std::nullopt);

  std::string path = temporary_ / "MISSING\\SETUPTMP.CCT";
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, Message(421) + "\n\n" + path + "\n\n" + Message(422));
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, kAbortRetryIgnore);
  EXPECT_FALSE(FileExists(destination_ / "WHOLE.DAT"));
  EXPECT_EQ(FileActions()[0].state, LogActionState::kAborted);
}

// Appends one piece to an open assembly file with an allocator that the test controls, so a
// shortage of memory can be played out without one.
class PieceBufferTest : public FileInstallTest {
 protected:
  void SetUp() override {
    FileInstallTest::SetUp();
    // 100000 bytes do not fit into the largest buffer of 64512, so even with enough memory the
    // piece takes two reads, 64512 and 35488 bytes. The different last byte shows that the end of
    // the piece arrived.
    piece_ = std::string(100000, 'p');
    piece_.back() = 'E';
    WriteSource("PIECE.1", piece_);
    ASSERT_TRUE(CreateAssemblyFile(setup_.session, setup_.files, setup_.disk));
  }
  // Lets go of the assembly file before reading it back, so that everything written to it is on
  // the disk. Nothing can be appended after this call.
  std::string Joined() {
    setup_.files.assembly_file.reset();
    return ReadFileBytes(temporary_ / "SETUPTMP.CCT");
  }
  std::string piece_;
};

// Each refusal halves the request: 64512, 32256, 16128, then 8064, which is within the 10000
// allowed. The piece is then copied in 13 reads, and the user is not troubled.
TEST_F(PieceBufferTest, TheBufferIsHalvedWhileMemoryIsShort) {
  std::vector<std::size_t> asked;
  PieceBufferAllocator allocate = [&](std::vector<char>& buffer, std::size_t size) {
    asked.push_back(size);
    // Returning false is how an allocator says there is no memory; the buffer is left as it was.
    if (size > 10000) return false;
    buffer.resize(size);
    return true;
  };
  ScriptedMessageBoxes boxes;

  EXPECT_TRUE(AppendFilePiece(setup_.session, setup_.files, source_ / "PIECE.1", allocate));

  EXPECT_EQ(asked, (std::vector<std::size_t>{64512, 32256, 16128, 8064}));
  EXPECT_EQ(Joined(), piece_);
  EXPECT_TRUE(boxes.shown().empty());
}

// After 8064 the next half would be 4032, below the smallest size of 4096, so the engine stops
// halving and asks.
TEST_F(PieceBufferTest, BelowTheSmallestBufferTheUserIsAsked) {
  bool memory_short = true;
  std::vector<std::size_t> asked;
  PieceBufferAllocator allocate = [&](std::vector<char>& buffer, std::size_t size) {
    asked.push_back(size);
    if (memory_short) return false;
    buffer.resize(size);
    return true;
  };
  ActingUser user([&](const ShownMessageBox&) {
    // Memory comes back while the box is up, so the retry gets the first size it asks for.
    memory_short = false;
    return IDRETRY;
  });

  EXPECT_TRUE(AppendFilePiece(setup_.session, setup_.files, source_ / "PIECE.1", allocate));

  ASSERT_EQ(user.shown().size(), 1u);
  EXPECT_TRUE(user.shown()[0].text.ends_with("\n\n" + Message(437) + "\n" + source_ / "PIECE.1"))
      << user.shown()[0].text;
  EXPECT_EQ(user.shown()[0].flags & kBoxKind, kAbortRetryIgnore);
  // Halved from 64512 while at least 4096; the retry starts from the full size again.
  EXPECT_EQ(asked, (std::vector<std::size_t>{64512, 32256, 16128, 8064, 64512}));
  // The failed round must have written nothing, or the joined file would hold part of the piece
  // twice.
  EXPECT_EQ(Joined(), piece_);
}

}  // namespace
}  // namespace fileinstall
