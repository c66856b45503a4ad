/*
 * Drives InstallLogWriter against real files and judges it by what is on disk: the expected text
 * is built with EncodeLogRecord and compared byte for byte, or the file is parsed again and its
 * records and action states are checked. The tests go from plain logging through refusals,
 * appending to an existing log, moving to another file and refused actions, to a full disk and
 * killed processes. EarlierRun stands in for a log that a previous process left behind. SessionsOf
 * and ExpectTheScriptInOrder check the sessions that killed child processes wrote. The calls
 * follow one protocol: Enable, nested NewAction and CommitAction or AbortAction, then Disable.
 */
#include "installer/platform/install_log_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/before_image.h"
#include "installer/platform/before_image_capture.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "tests/installer/platform/fixtures/log_writer_script.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

// Action data is a list of quoted fields. The writer joins these two into
// C:\WINNT\System32\QLRT32.DLL for its before-image, and the tests expect that image to be ABSENT,
// so they need a machine that does not have this file.
const std::string kTwoFields = "\"C:\\WINNT\\System32\", \"QLRT32.DLL\"";

InstallLogContents ReadLog(const std::string& path) { return ParseInstallLog(ReadFileBytes(path)); }

// Drops the fields so that a test can compare the whole sequence of records in one assertion,
// where an extra, missing or misplaced record shows up.
std::vector<LogRecordKind> KindsOf(const InstallLogContents& contents) {
  std::vector<LogRecordKind> kinds;
  for (const LogRecord& record : contents.records) kinds.push_back(record.kind);
  return kinds;
}

// A log left by an earlier, killed writer: its header, its session and one action.
std::string EarlierRun() {
  // The first argument is the nesting depth, which sets the indentation of the line. Action 1 is
  // begun but neither committed nor aborted, so a reader finds it open and a later writer has to
  // number its own actions from 2.
  return EncodeLogRecord(0, LogRecordKind::kHeader, {"1", "0"}) +
         EncodeLogRecord(0, LogRecordKind::kEnable, {"C:\\TEMP\\L", "77", "2024-05-01T09:30:00Z"}) +
         EncodeLogRecord(0, LogRecordKind::kBegin, {"1", "CreateDir", "\"C:\\Q\""});
}

using Call = std::function<long(InstallLogWriter&)>;

// Reads the file after each call instead of once at the end, so a record that was held back in
// memory would fail at the call that should have written it.
TEST(InstallLogWriterTest, EveryRecordIsOnDiskWhenItsCallReturns) {
  TempDirectory directory;
  const std::string path = directory / "INSTLOG.000";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(path), 0);
  InstallLogContents started = ReadLog(path);
  ASSERT_TRUE(started.sound()) << DescribeProblems(started);
  // A new file gets its header first and then the session record. The session's fields are the
  // path, the process id and a time; the time differs from run to run and is not compared.
  ASSERT_EQ(KindsOf(started), (std::vector{LogRecordKind::kHeader, LogRecordKind::kEnable}));
  EXPECT_EQ(started.records[1].fields[0], path);
  EXPECT_EQ(started.records[1].fields[1], std::to_string(GetCurrentProcessId()));

  // The steps share one writer and run in table order. Later ones depend on the actions that
  // earlier ones left open, so they cannot be reordered or run singly.
  struct Step {
    const char* name;
    Call call;
    std::string line;  // exactly what the call must have added to the file
    // Tells whether some action is still open. Committing the inner action leaves this true,
    // because the outer one is open until its abort.
    bool within_afterwards;
  };
  // The line break in the note must not split the record into two lines. The note is compared
  // again after parsing, which shows that the text survives the round trip.
  const std::string note = "File was not found or was an older version -- new file copied\nsecond";
  // Depth follows the nesting: a BEGIN has the depth of what surrounds it, the records inside the
  // action are one deeper, and the closing record returns to the depth of its BEGIN. For action 2
  // that gives BEGIN at 1, its images and notes at 2, and COMMIT at 1. A commit first records the
  // installed state, while the abort adds its own line and nothing else.
  const Step steps[] = {
      {"outer action", [](InstallLogWriter& w) { return w.NewAction("SharedFile", kTwoFields); },
       EncodeLogRecord(0, LogRecordKind::kBegin, {"1", "SharedFile", kTwoFields}) +
           EncodeLogRecord(1, LogRecordKind::kBefore,
                           {"1", "FILE", "C:\\WINNT\\System32\\QLRT32.DLL", "ABSENT"}) +
           EncodeLogRecord(1, LogRecordKind::kBefore,
                           {"1", "VALUE", platform::kSharedCountsKey,
                            "C:\\WINNT\\System32\\QLRT32.DLL", "ABSENT"}),
       true},
      {"nested action",
       [](InstallLogWriter& w) {
         return w.NewAction("RegValue", "\"HKEY_LOCAL_MACHINE\\S\", \"\"");
       },
       EncodeLogRecord(1, LogRecordKind::kBegin,
                       {"2", "RegValue", "\"HKEY_LOCAL_MACHINE\\S\", \"\""}) +
           EncodeLogRecord(2, LogRecordKind::kBefore,
                           {"2", "VALUE", "HKEY_LOCAL_MACHINE\\S", "", "ABSENT"}),
       true},
      {"action note", [&](InstallLogWriter& w) { return w.AddActionNote(note); },
       EncodeLogRecord(2, LogRecordKind::kActionNote, {"2", note}), true},
      {"warning within the action",
       [](InstallLogWriter& w) { return w.LogWarning("WARNING:", "DURING THIS ACTION:", "a\nb"); },
       EncodeLogRecord(2, LogRecordKind::kWarning,
                       {"WARNING:", "DURING THIS ACTION:", "2", "a\nb"}),
       true},
      // A committed value is on record as the action left it (here: never written).
      {"commit the inner", [](InstallLogWriter& w) { return w.CommitAction(); },
       EncodeLogRecord(2, LogRecordKind::kInstalled,
                       {"2", "VALUE", "HKEY_LOCAL_MACHINE\\S", "", "ABSENT"}) +
           EncodeLogRecord(1, LogRecordKind::kCommit, {"2"}),
       true},
      {"abort the outer", [](InstallLogWriter& w) { return w.AbortAction(); },
       EncodeLogRecord(0, LogRecordKind::kAbort, {"1"}), false},
      {"free note", [](InstallLogWriter& w) { return w.LogNote("100%\tdone\r\n\r\nnext"); },
       EncodeLogRecord(0, LogRecordKind::kNote, {"100%\tdone\r\n\r\nnext"}), false},
      {"error outside any action",
       [](InstallLogWriter& w) { return w.LogError("ERROR:", "DURING THIS ACTION:", "x\ny"); },
       EncodeLogRecord(0, LogRecordKind::kError, {"ERROR:", "", "", "x\ny"}), false},
  };
  // Holds the file as it was before the coming step. Comparing the whole file with this text plus
  // the new line also proves that the step changed no earlier byte.
  std::string before = ReadFileBytes(path);
  for (const Step& step : steps) {
    // Stops at the first failure, since the expected depths and ids of the following steps would
    // no longer hold.
    ASSERT_EQ(step.call(log), 0) << step.name;
    std::string after = ReadFileBytes(path);  // through a handle of its own
    EXPECT_EQ(after, before + step.line) << step.name;
    EXPECT_EQ(log.WithinAction(), step.within_afterwards) << step.name;
    before = after;
  }

  ASSERT_EQ(log.Disable(), 0);
  std::string ended = ReadFileBytes(path);
  EXPECT_EQ(ended.substr(0, before.size()), before);
  // Eight characters are the word DISABLE and the tab after it. What follows on that line is left
  // out of the comparison.
  EXPECT_EQ(ended.substr(before.size(), 8), "DISABLE\t");
  InstallLogContents contents = ParseInstallLog(ended);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  EXPECT_FALSE(contents.torn_last);
  EXPECT_EQ(contents.records.back().kind, LogRecordKind::kDisable);
  // Actions are listed in the order they began, so index 0 is the outer action 1 and index 1 the
  // nested action 2. The inner one stays committed although the action around it was aborted.
  ASSERT_EQ(contents.actions.size(), 2u);
  EXPECT_EQ(contents.actions[0].state, LogActionState::kAborted);
  EXPECT_EQ(contents.actions[1].state, LogActionState::kCommitted);
  EXPECT_EQ(contents.actions[1].notes, std::vector<std::string>{note});
}

// The installer reaches the writer through the toolkit table; so does this test.
TEST(InstallLogWriterTest, CallsBeforeEnableAndAfterDisableWriteNothingAndAnswerZero) {
  TempDirectory directory;
  const std::string path = directory / "UNINST.LOG";
  // The first round of calls counts on logging being off in this toolkit at the start, and the
  // test leaves it off at the end.
  SetupToolkit& kit = Toolkit();
  // One NewAction is followed by both a commit and an abort. With a log enabled the second close
  // would fail; with logging off both must answer 0, so that callers need not ask first whether a
  // log is being kept.
  auto every_call_answers_zero = [&](const char* when) {
    EXPECT_EQ(kit.NewAction("PrivateFile", kTwoFields), 0) << when;
    EXPECT_EQ(kit.AddActionNote("note"), 0) << when;
    EXPECT_EQ(kit.LogNote("note"), 0) << when;
    EXPECT_EQ(kit.LogWarning("WARNING:", "DURING THIS ACTION:", "w"), 0) << when;
    EXPECT_EQ(kit.LogError("ERROR:", "DURING THIS ACTION:", "e"), 0) << when;
    EXPECT_EQ(kit.CommitAction(), 0) << when;
    EXPECT_EQ(kit.AbortAction(), 0) << when;
    EXPECT_EQ(kit.fWithinAction(), 0) << when << ": nothing is opened while logging is off";
    EXPECT_EQ(kit.DisableLogging(), 0) << when;
  };
  every_call_answers_zero("before EnableLogging");
  EXPECT_FALSE(testing_support::FileExists(path));

  ASSERT_EQ(kit.EnableLogging(path), 0);
  EXPECT_EQ(kit.fWithinAction(), 0);
  ASSERT_EQ(kit.NewAction("CreateDir", "\"C:\\Q\""), 0);
  EXPECT_NE(kit.fWithinAction(), 0);
  // Stopping with an action open leaves it open in the file and none open in the writer, so
  // a loop that aborts while an action is open ends.
  ASSERT_EQ(kit.DisableLogging(), 0);
  EXPECT_EQ(kit.fWithinAction(), 0);
  // Taken after DisableLogging, so it includes the closing record. The second round of calls must
  // leave exactly these bytes.
  const std::string stopped = ReadFileBytes(path);

  every_call_answers_zero("after DisableLogging");
  EXPECT_EQ(ReadFileBytes(path), stopped);
  InstallLogContents contents = ParseInstallLog(stopped);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  ASSERT_EQ(contents.actions.size(), 1u);
  EXPECT_EQ(contents.actions[0].state, LogActionState::kOpen);
}

// With a log enabled, an unmatched close or note is an error, in contrast to the zero that the
// same calls answer while logging is off.
TEST(InstallLogWriterTest, ClosingOrNotingWithNoOpenActionFailsAndWritesNothing) {
  TempDirectory directory;
  const std::string path = directory / "L.LOG";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(path), 0);
  ASSERT_EQ(log.NewAction("CreateDir", "\"C:\\Q\""), 0);
  ASSERT_EQ(log.CommitAction(), 0);
  // Taken after the only action has been closed, so the three calls below have nothing to refer
  // to. The byte comparison after them catches even part of a record.
  const std::string before = ReadFileBytes(path);
  EXPECT_NE(log.CommitAction(), 0);
  EXPECT_NE(log.AbortAction(), 0);
  EXPECT_NE(log.AddActionNote("orphan"), 0);
  EXPECT_EQ(ReadFileBytes(path), before);
  // The failed calls must not switch logging off.
  EXPECT_EQ(log.LogNote("still logging"), 0);
}

TEST(InstallLogWriterTest, EnableRefusesWhatItCannotAppendToAndLeavesItAlone) {
  TempDirectory directory;
  const std::string held = directory / "HELD.LOG";
  WriteFileBytes(held, EarlierRun());
  // A share mode of 0 makes any other attempt to open the file fail until this handle is closed.
  // That applies to the test's own reads too, so this file is compared only after the reset at the
  // end.
  UniqueFile held_exclusively(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held_exclusively);
  const std::string text_file = directory / "README.TXT";
  WriteFileBytes(text_file, "Read me first.\r\nThen install.\r\n");
  const std::string newer = directory / "NEWER.LOG";
  // The first header field is the major version. With 2 there the writer must refuse the file
  // instead of appending records in its own format.
  WriteFileBytes(newer, EncodeLogRecord(0, "INSTALL-LOG", {"2", "0"}) + "ENABLE whatever\r\n");
  const std::string no_header = directory / "NOHEADER.LOG";
  // Cuts the text at the word ENABLE, which drops the header and keeps well-formed records. Only
  // the absent header can be the ground for refusal.
  WriteFileBytes(no_header, EarlierRun().substr(EarlierRun().find("ENABLE")));

  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"a missing directory", directory / "MISSING\\UNINST.LOG"},
      {"a directory", directory.path()},
      {"a file another program holds without sharing", held},
      {"a text file that is no log", text_file},
      {"a log of a newer major version", newer},
      {"records without a header", no_header},
  };
  for (const Case& c : cases) {
    // A new writer for each case, so that the outcome of one refusal cannot influence the next.
    InstallLogWriter log;
    // The exclusively held file is left out here because reading it would fail.
    const bool existed = testing_support::FileExists(c.path) && c.path != held;
    const std::string before = existed ? ReadFileBytes(c.path) : "";
    EXPECT_NE(log.Enable(c.path), 0) << c.name;
    if (existed) {
      EXPECT_EQ(ReadFileBytes(c.path), before) << c.name;
    }
    // Logging stays off.
    EXPECT_EQ(log.NewAction("CreateDir", "\"C:\\Q\""), 0) << c.name;
    EXPECT_FALSE(log.WithinAction()) << c.name;
  }
  EXPECT_FALSE(testing_support::FileExists(directory / "MISSING\\UNINST.LOG"));
  held_exclusively.reset();
  // The handle is closed by now, so the content can be read and compared with what was put there.
  EXPECT_EQ(ReadFileBytes(held), EarlierRun());
}

TEST(InstallLogWriterTest, AppendsAfterFirstStageCommentsAndAfterATornLastLine) {
  const std::string comments = "; Quillora Rirovoz setup\r\n; Source: D:\\DISK1\\\r\n";
  // A whole record from which the cases below cut pieces: the first 9 bytes end in the middle of
  // the record, and all but the last byte leaves the CR without its LF.
  const std::string torn_note = EncodeLogRecord(1, LogRecordKind::kActionNote, {"1", "half"});
  struct Case {
    const char* name;
    std::string existing;
    // True where the existing text holds no complete header, so the writer has to add one before
    // its session record.
    bool writes_header;
    std::size_t torn_lines;
  };
  // The writer keeps whatever is there and starts its own records on a fresh line. A record cut
  // off at the end then counts as a torn line, and so does a run of zero bytes, but a comment that
  // merely lacks its line end does not.
  const Case cases[] = {
      {"an empty file", "", true, 0},
      {"first-stage comments", comments, true, 0},
      {"a comment without its line end", "; Setup log", true, 0},
      {"a torn header", comments + "INSTALL-LOG\t1", true, 1},
      {"a killed run with a torn record", comments + EarlierRun() + torn_note.substr(0, 9), false,
       1},
      {"a killed run cut between CR and LF",
       EarlierRun() + torn_note.substr(0, torn_note.size() - 1), false, 1},
      {"zeros after a power cut", EarlierRun() + std::string(40, '\0'), false, 1},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::string path = directory / "INSTLOG.000";
    WriteFileBytes(path, c.existing);
    InstallLogWriter log;
    ASSERT_EQ(log.Enable(path), 0) << c.name;
    ASSERT_EQ(log.NewAction("PrivateFile", kTwoFields), 0) << c.name;
    ASSERT_EQ(log.CommitAction(), 0) << c.name;

    const std::string bytes = ReadFileBytes(path);
    // Rules out that the writer repairs a torn end by cutting it off: the old bytes must still
    // stand at the front, unchanged.
    EXPECT_EQ(bytes.substr(0, c.existing.size()), c.existing) << c.name << ": nothing is lost";
    InstallLogContents contents = ParseInstallLog(bytes);
    ASSERT_TRUE(contents.sound()) << c.name << "\n" << DescribeProblems(contents);
    // The torn line is followed by the new session, so it is no longer the last one. It is counted
    // in torn_lines instead.
    EXPECT_FALSE(contents.torn_last) << c.name;
    EXPECT_EQ(contents.torn_lines.size(), c.torn_lines) << c.name;
    std::size_t headers = 0;
    for (const LogRecord& record : contents.records)
      headers += record.kind == LogRecordKind::kHeader;
    EXPECT_EQ(headers, 1u) << c.name;
    // Ties the table's flag to its text: a header counts when both version fields are there. The
    // torn header ends after the 1, so a new one is due, and the single header counted above is
    // the writer's.
    EXPECT_EQ(c.existing.find("INSTALL-LOG\t1\t0") == std::string::npos, c.writes_header) << c.name;
    // New ids start above those of the earlier run, whose action stays open.
    const LogAction& mine = contents.actions.back();
    // With no earlier action the writer's own is number 1 of 1. After an earlier run, whose action
    // has id 1, it is number 2 of 2. In both cases the id equals the number of actions.
    EXPECT_EQ(mine.id, contents.actions.size()) << c.name;
    EXPECT_EQ(mine.state, LogActionState::kCommitted) << c.name;
    EXPECT_EQ(mine.data, kTwoFields) << c.name;
  }
}

// Enable with another path while a log is running moves the log. The old file ends with a record
// naming the new one, and the new file restates each open action, outermost first, so that later
// records in it have an action to refer to.
TEST(InstallLogWriterTest, MovesToANewFileWithTheOpenActionsStillOpen) {
  TempDirectory directory;
  const std::string first = directory / "INSTLOG.000";
  const std::string second = directory / "UNINST.LOG";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(first), 0);
  ASSERT_EQ(log.NewAction("ShellFolder", "\"Quillora\""), 0);
  ASSERT_EQ(log.NewAction("ShellLink", "\"Quillora\", \"Read Me\""), 0);
  // A file that cannot be used leaves logging where it was.
  EXPECT_NE(log.Enable(directory / "MISSING\\UNINST.LOG"), 0);
  ASSERT_EQ(log.LogNote("still here"), 0);
  EXPECT_EQ(ReadLog(first).records.back().kind, LogRecordKind::kNote);
  ASSERT_EQ(log.Enable(second), 0);
  EXPECT_TRUE(log.WithinAction());
  const std::string first_after_move = ReadFileBytes(first);
  // Closes the inner action 2. The note and the commit after it therefore belong to action 1.
  ASSERT_EQ(log.CommitAction(), 0);
  ASSERT_EQ(log.AddActionNote("made"), 0);
  ASSERT_EQ(log.CommitAction(), 0);
  EXPECT_EQ(ReadFileBytes(first), first_after_move) << "later records go to the new file only";

  InstallLogContents old_file = ParseInstallLog(first_after_move);
  ASSERT_TRUE(old_file.sound()) << DescribeProblems(old_file);
  EXPECT_EQ(old_file.records.back().kind, LogRecordKind::kMoved);
  EXPECT_EQ(old_file.records.back().fields[0], second);
  // The commit stands in the second file only, so a reader of the first one still sees action 2 as
  // open.
  EXPECT_EQ(old_file.FindAction(2)->state, LogActionState::kOpen);

  InstallLogContents new_file = ReadLog(second);
  ASSERT_TRUE(new_file.sound()) << DescribeProblems(new_file);
  EXPECT_EQ(KindsOf(new_file),
            (std::vector{LogRecordKind::kHeader, LogRecordKind::kEnable, LogRecordKind::kResume,
                         LogRecordKind::kResume, LogRecordKind::kCommit, LogRecordKind::kActionNote,
                         LogRecordKind::kCommit}));
  ASSERT_EQ(new_file.actions.size(), 2u);
  // The second file has a RESUME for this action but no BEGIN of its own.
  EXPECT_TRUE(new_file.actions[0].begun_elsewhere);
  EXPECT_EQ(new_file.actions[1].data, "\"Quillora\", \"Read Me\"");
  // The parent must survive the move as well, or the nesting could not be read from the new file
  // alone.
  EXPECT_EQ(new_file.actions[1].parent, 1u);
  EXPECT_EQ(new_file.actions[0].notes, std::vector<std::string>{"made"});
  EXPECT_EQ(new_file.actions[0].state, LogActionState::kCommitted);

  // The old file is closed: it can be deleted while logging goes on.
  EXPECT_TRUE(DeleteFileA(first.c_str()));
}

TEST(InstallLogWriterTest, AnOpenActionTakesANewIdWhereTheNewFileUsesItsOwn) {
  TempDirectory directory;
  const std::string first = directory / "A.LOG";
  const std::string second = directory / "B.LOG";
  // The second file already uses two ids: action 1 is committed and action 2 is still open from
  // the earlier run. The writer's own open action has id 1 in the first file, which would clash
  // here.
  WriteFileBytes(second, EarlierRun() + EncodeLogRecord(0, LogRecordKind::kCommit, {"1"}) +
                             EncodeLogRecord(0, LogRecordKind::kBegin, {"2", "RegKey", "\"K\""}));
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(first), 0);
  ASSERT_EQ(log.NewAction("CreateDir", "\"C:\\Other\""), 0);
  // On the move the open action 1 becomes action 3, the first id free in this file. The commit
  // below must then name 3, and the next new action gets 4.
  ASSERT_EQ(log.Enable(second), 0);
  ASSERT_EQ(log.CommitAction(), 0);
  ASSERT_EQ(log.NewAction("CreateDir", "\"C:\\Next\""), 0);
  ASSERT_EQ(log.CommitAction(), 0);

  InstallLogContents contents = ReadLog(second);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  ASSERT_EQ(contents.actions.size(), 4u);
  EXPECT_EQ(contents.FindAction(1)->data, "\"C:\\Q\"");
  EXPECT_EQ(contents.FindAction(2)->state, LogActionState::kOpen) << "the earlier run's";
  EXPECT_EQ(contents.FindAction(3)->data, "\"C:\\Other\"");
  EXPECT_TRUE(contents.FindAction(3)->begun_elsewhere);
  EXPECT_EQ(contents.FindAction(3)->state, LogActionState::kCommitted);
  EXPECT_EQ(contents.FindAction(4)->data, "\"C:\\Next\"");
}

// The removal hand-off copies the temporary log while it is open and logs on in the copy.
TEST(InstallLogWriterTest, ACopyOfTheOpenLogContinuesItsOpenActions) {
  TempDirectory directory;
  const std::string temporary = directory / "INSTLOG.000";
  const std::string placed = directory / "UNINST.LOG";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(temporary), 0);
  ASSERT_EQ(log.NewAction("ProgManGroup", "\"Quillora\""), 0);
  // The copy already contains the BEGIN of the open action, which sets this case apart from a move
  // to an empty file.
  ASSERT_TRUE(CopyFileA(temporary.c_str(), placed.c_str(), TRUE)) << GetLastError();
  ASSERT_EQ(log.Enable(placed), 0);
  ASSERT_EQ(log.CommitAction(), 0);
  ASSERT_EQ(log.Disable(), 0);

  InstallLogContents contents = ReadLog(placed);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  // The writer must take action 1 in the copy for its own and keep the id. Treating it as a
  // stranger's would leave action 1 open and add a second action to the file.
  ASSERT_EQ(contents.actions.size(), 1u);
  EXPECT_FALSE(contents.actions[0].begun_elsewhere);
  EXPECT_EQ(contents.actions[0].state, LogActionState::kCommitted);
  EXPECT_EQ(ReadLog(temporary).records.back().kind, LogRecordKind::kMoved);
}

TEST(InstallLogWriterTest, EnablingTheFileThatIsAlreadyLoggedChangesNothing) {
  TempDirectory directory;
  const std::string path = directory / "UNINST.LOG";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(path), 0);
  ASSERT_EQ(log.NewAction("CreateDir", "\"C:\\Q\""), 0);
  const std::string before = ReadFileBytes(path);
  EXPECT_EQ(log.Enable(path), 0);
  // Windows file names do not depend on case, so this is the file already being logged. Treating
  // it as another one would make the writer move its log onto itself.
  EXPECT_EQ(log.Enable(directory / "uninst.log"), 0);
  // Neither a second session record nor a move record may appear.
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(log.CommitAction(), 0);
  EXPECT_TRUE(ReadLog(path).sound());
}

// An action whose before-images cannot be taken (here: its key may not be opened) is refused
// and held open, never written. Around it the log goes on as if it were not there: what is
// within an action names the action around it, a move restates only the actions in the file,
// and the commit of the action around it closes that one.
TEST(InstallLogWriterTest, TheOpenActionSaysWhetherItFoundItsFile) {
  // FileFoundBefore has three answers: found, not found, and no value when no open action has
  // looked at that file. The cases below go through all of them.
  TempDirectory directory;
  const std::string present = directory / "PRESENT.DAT";
  const std::string missing = directory / "MISSING.DAT";
  const std::string folder = directory / "FOLDER";
  WriteFileBytes(present, "here");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  InstallLogWriter log;
  ASSERT_EQ(log.NewAction("PrivateFile", "\"" + present + "\""), 0);
  EXPECT_EQ(log.FileFoundBefore(present), std::nullopt) << "logging is off: nothing was looked at";
  ASSERT_EQ(log.AbortAction(), 0);

  ASSERT_EQ(log.Enable(directory / "INSTLOG.000"), 0);
  // A folder under the name counts as not found, because the question is about a file. The paths
  // are references to the strings above, which outlive this table.
  const struct {
    const std::string& path;
    bool found;
  } cases[] = {{present, true}, {missing, false}, {folder, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(log.NewAction("PrivateFile", "\"" + c.path + "\""), 0) << c.path;
    EXPECT_EQ(log.FileFoundBefore(c.path), std::optional<bool>(c.found)) << c.path;
    EXPECT_EQ(log.FileFoundBefore(directory / "OTHER.DAT"), std::nullopt) << "not its file";
    ASSERT_EQ(log.CommitAction(), 0);
  }
  EXPECT_EQ(log.FileFoundBefore(present), std::nullopt) << "no action is open";
}

// A refused action still takes its place among the open ones and uses up one closing call. A
// caller that pairs each NewAction with a close, whatever NewAction answered, thus closes the
// right action every time.
TEST(InstallLogWriterTest, ARefusedActionIsHeldOpenAndNeverWritten) {
  TempDirectory directory;
  const std::string first = directory / "INSTLOG.000";
  const std::string second = directory / "UNINST.LOG";
  const std::string refused_data = "\"HKEY_CURRENT_USER\\Software\\WriterRefused\", \"N\"";
  // Fails the opening of this one key and passes other calls on to the original function. The
  // replacement lasts as long as this object, so the refused actions and the closing calls below
  // all run under it.
  Replaced<&WindowsServices::RegOpenKeyExA> denied(
      [&](HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY result) -> LONG {
        if (std::string(path) == "Software\\WriterRefused") return ERROR_ACCESS_DENIED;
        return denied.original()(parent, path, options, access, result);
      });
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(first), 0);
  // An action with no before-image (only the image of the file it registers), so that the
  // records around the refused one are few.
  ASSERT_EQ(log.NewAction("RemoteRegister", "\"C:\\Q\\QUILL.VBR\""), 0);
  EXPECT_EQ(log.NewAction("RegValue", refused_data), ERROR_ACCESS_DENIED);
  EXPECT_NE(log.LastFailureText().find("HKEY_CURRENT_USER\\Software\\WriterRefused"),
            std::string::npos)
      << log.LastFailureText();
  const std::uint32_t refused = log.LastActionId();
  // The refused action uses up an id although no record carries it.
  EXPECT_EQ(refused, 2u);
  // Nothing within it is written; a warning names the action around it.
  EXPECT_EQ(log.AddActionNote("a note on it"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(log.TakeMissingBackups(), 0) << "it has no image to take a copy for";
  ASSERT_EQ(log.LogWarning("WARNING:", "DURING THIS ACTION:", "within"), 0);
  // A move restates the action around it alone.
  ASSERT_EQ(log.Enable(second), 0);
  // Closes go from the inside out, so the first commit meets the refused action and repeats its
  // error. Only the second reaches action 1 and writes a COMMIT.
  EXPECT_EQ(log.CommitAction(), ERROR_ACCESS_DENIED) << "closes the refused action";
  EXPECT_TRUE(log.WithinAction());
  ASSERT_EQ(log.CommitAction(), 0) << "closes the action around it";
  EXPECT_FALSE(log.WithinAction());
  // The writer still knows the refused id after the action was closed, and gives the same error
  // instead of recording an installed state for it.
  EXPECT_EQ(log.RecordInstalled(refused, "RegValue", refused_data), ERROR_ACCESS_DENIED);
  // Refused at the top, and aborted: the truth, answered 0.
  EXPECT_EQ(log.NewAction("RegValue", refused_data), ERROR_ACCESS_DENIED);
  // An abort claims no change, and none was recorded, so it succeeds where a commit fails. It also
  // clears the failure text.
  EXPECT_EQ(log.AbortAction(), 0);
  EXPECT_EQ(log.LastFailureText(), "");
  EXPECT_FALSE(log.WithinAction());
  ASSERT_EQ(log.Disable(), 0);

  const std::string old_bytes = ReadFileBytes(first);
  InstallLogContents old_file = ParseInstallLog(old_bytes);
  ASSERT_TRUE(old_file.sound()) << DescribeProblems(old_file);
  // Between the BEGIN and the warning stands only the installed image of the file being
  // registered. Nothing from the refused action or its note has reached the file.
  EXPECT_EQ(KindsOf(old_file), (std::vector{LogRecordKind::kHeader, LogRecordKind::kEnable,
                                            LogRecordKind::kBegin, LogRecordKind::kInstalled,
                                            LogRecordKind::kWarning, LogRecordKind::kMoved}));
  EXPECT_EQ(old_file.records[4].fields,
            (std::vector<std::string>{"WARNING:", "DURING THIS ACTION:", "1", "within"}));
  // One level of nesting is two spaces. Had the refused action counted as a level, more spaces
  // would stand before the W.
  EXPECT_EQ(old_bytes.substr(old_file.records[4].offset, 3), "  W") << "inside action 1 alone";
  InstallLogContents new_file = ReadLog(second);
  ASSERT_TRUE(new_file.sound()) << DescribeProblems(new_file);
  // One RESUME, for action 1 alone. The action refused at the top level after the commit leaves no
  // trace before DISABLE.
  EXPECT_EQ(KindsOf(new_file),
            (std::vector{LogRecordKind::kHeader, LogRecordKind::kEnable, LogRecordKind::kResume,
                         LogRecordKind::kCommit, LogRecordKind::kDisable}));
  ASSERT_EQ(new_file.actions.size(), 1u);
  EXPECT_EQ(new_file.actions[0].id, 1u);
  EXPECT_EQ(new_file.actions[0].state, LogActionState::kCommitted);
}

// Fills the rest of a drive with one file; deleting it frees the space again.
class DiskFiller {
 public:
  // The file handle is closed when the constructor ends, so that the file can be deleted later to
  // give the space back.
  explicit DiskFiller(std::string path) : path_(std::move(path)) {
    UniqueFile file(CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string block(4096, 'x');
    DWORD written = 0;
    // Writes blocks of 4096 bytes until one no longer fits, then tries 2048, 1024 and so on down
    // to single bytes, so that no usable remainder is left. A write that stores only part of its
    // block also ends the inner loop.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
      while (WriteFile(file.get(), block.data(), static_cast<DWORD>(size), &written, nullptr) &&
             written == size) {
      }
    }
  }
  // Frees the drive even when an assertion leaves the test early. After Free the file is already
  // gone and this second deletion merely fails.
  ~DiskFiller() { DeleteFileA(path_.c_str()); }
  void Free() { DeleteFileA(path_.c_str()); }

 private:
  std::string path_;
};

TEST(InstallLogWriterTest, AFailedWriteIsTakenBackAndItsActionGoesOutWithTheNextRecord) {
  std::string reason = testing_support::FullDiskSkipReason();
  // Must come before the drive root is dereferenced below, since the test can only run where a
  // suitable small drive exists.
  if (!reason.empty()) GTEST_SKIP() << reason;
  const std::string root = *testing_support::ExtraDriveRoot('f');
  const std::string path = root + "UNINST.LOG";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(path), 0);
  // Created after Enable, so that the log file and its first records are already on the drive when
  // the space runs out.
  DiskFiller filler(root + "FILLER.BIN");
  long failure = 0;
  // Some notes may still fit into space that the log file already occupies, so the loop goes on
  // until one fails. The limit keeps it from running forever on a drive that does not fill.
  for (int i = 0; i < 10000 && failure == 0; ++i)
    failure = log.LogNote("filling the disk, note " + std::to_string(i));
  ASSERT_NE(failure, 0) << "the disk never filled";
  const std::string before = ReadFileBytes(path);
  InstallLogContents after_failure = ParseInstallLog(before);
  ASSERT_TRUE(after_failure.sound() && !after_failure.torn_last)
      << "the failed note left nothing behind";

  // The begin cannot be written, but unlike a refused action this one stays pending in the writer
  // and can still reach the file.
  EXPECT_NE(log.NewAction("PrivateFile", kTwoFields), 0);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_TRUE(log.WithinAction()) << "the caller may go on and commit its action";

  filler.Free();
  // With space available again, the commit first writes the pending BEGIN and its before-image and
  // then its own record, so the file reads as if nothing had failed.
  ASSERT_EQ(log.CommitAction(), 0);
  EXPECT_FALSE(log.WithinAction());
  const std::string after = ReadFileBytes(path);
  EXPECT_EQ(after, before +
                       EncodeLogRecord(0, LogRecordKind::kBegin, {"1", "PrivateFile", kTwoFields}) +
                       EncodeLogRecord(1, LogRecordKind::kBefore,
                                       {"1", "FILE", "C:\\WINNT\\System32\\QLRT32.DLL", "ABSENT"}) +
                       EncodeLogRecord(0, LogRecordKind::kCommit, {"1"}));
  EXPECT_TRUE(ParseInstallLog(after).sound());
}

// ---- Killed writers ----

DWORD FileSize(const std::string& path) {
  // Answers 0 for a file that cannot be queried, and otherwise the low 32 bits of the size, which
  // is enough for logs below 4 GB.
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

// The records are pointers into the parsed contents and do not own them. A session is valid only
// as long as the InstallLogContents it was made from.
struct Session {
  std::string pid;
  std::vector<const LogRecord*> records;  // after its ENABLE
};

// An ENABLE record starts a new session and supplies its process id from the second field. Records
// ahead of the first ENABLE, such as the header, belong to no session and are dropped.
std::vector<Session> SessionsOf(const InstallLogContents& contents) {
  std::vector<Session> sessions;
  for (const LogRecord& record : contents.records) {
    if (record.kind == LogRecordKind::kEnable) {
      sessions.push_back({record.fields[1], {}});
    } else if (!sessions.empty() && record.kind != LogRecordKind::kBefore) {
      // The script's before-images are of no interest here: its files never exist.
      sessions.back().records.push_back(&record);
    }
  }
  return sessions;
}

// The records of a child's session must be the script's records in order, with nothing lost
// before the last one, whatever moment the child was killed at.
void ExpectTheScriptInOrder(const Session& session) {
  using namespace log_writer_script;
  // Ids go on from session to session, so the first one is taken from the session's own first
  // record. Each iteration uses two: with base 11, iteration 3 has 17 for the outer action and 18
  // for the inner one.
  std::uint32_t base = 0;
  for (std::size_t n = 0; n < session.records.size(); ++n) {
    const LogRecord& record = *session.records[n];
    // The quotient is the iteration and the remainder the place within it. With six records to an
    // iteration, as the cases below have it, record 14 is iteration 2, case 2: the commit of the
    // inner action.
    const unsigned i = static_cast<unsigned>(n / kRecordsPerIteration);
    if (n == 0) base = static_cast<std::uint32_t>(std::stoul(record.fields[0]));
    const std::string outer = std::to_string(base + 2 * i);
    const std::string inner = std::to_string(base + 2 * i + 1);
    std::vector<std::string> expected;
    // A place that no case covers keeps this kind and so fails the comparison below instead of
    // passing unnoticed.
    LogRecordKind kind = LogRecordKind::kUnknown;
    switch (n % kRecordsPerIteration) {
      case 0:
        kind = LogRecordKind::kBegin;
        expected = {outer, "PrivateFile", FileData(i)};
        break;
      case 1:
        kind = LogRecordKind::kBegin;
        expected = {inner, "CreateDir", DirectoryData(i)};
        break;
      case 2:
        kind = LogRecordKind::kCommit;
        expected = {inner};
        break;
      case 3:
        kind = LogRecordKind::kActionNote;
        expected = {outer, Note(i)};
        break;
      case 4:
        kind = LogRecordKind::kNote;
        expected = {Text(i)};
        break;
      case 5:
        kind = LogRecordKind::kCommit;
        expected = {outer};
        break;
    }
    // A failed ASSERT here returns from this helper only; the calling test goes on with the next
    // session.
    ASSERT_EQ(record.kind, kind) << "record " << n << " of process " << session.pid;
    ASSERT_EQ(record.fields, expected) << "record " << n << " of process " << session.pid;
  }
}

// Runs a child process that writes a fixed script to the log, kills it, and checks the file; each
// round appends to what the earlier ones left. A last writer in this process then shows that the
// log can still be continued.
TEST(InstallLogKillTest, AKilledWriterLeavesEveryRecordWholeButTheLastAndANewWriterAppends) {
  TempDirectory directory;
  const std::string path = directory / "INSTLOG.000";
  WriteFileBytes(path, "; written by the first stage\r\n");
  const std::string child =
      testing_support::BuildOutputPath("tests/installer/platform/fixtures/log_writer_child.exe");
  constexpr int kRounds = 8;
  std::vector<std::string> pids;
  std::size_t torn_before = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The reference for telling when the new child has begun to write, since the file already
    // holds the earlier rounds.
    const DWORD size_before = FileSize(path);
    std::string command = "\"" + child + "\" \"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &started))
        << "cannot start " << child << ": error " << GetLastError();
    // Both handles get an owner at once, so that they are closed even when an assertion below ends
    // the test.
    UniqueKernelHandle process(started.hProcess);
    UniqueKernelHandle thread(started.hThread);
    pids.push_back(std::to_string(started.dwProcessId));

    // Kill it once it is writing, each round at another moment: from at once to some
    // hundred records later.
    for (int waited = 0; FileSize(path) <= size_before && waited < 30000; ++waited) Sleep(1);
    // Over the eight rounds this waits 0, 13, 26, 39, 52, 5, 18 and 31 milliseconds.
    Sleep(static_cast<DWORD>((round * 13) % 60));
    DWORD exit_code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process.get(), &exit_code));
    // Had the child already ended, the round would examine an ordinary exit and prove nothing
    // about a kill.
    ASSERT_EQ(exit_code, STILL_ACTIVE) << "the child ended by itself";
    ASSERT_TRUE(TerminateProcess(process.get(), 9));
    // Termination is not complete when the call returns. The file is read only after the process
    // is gone and can write no more.
    ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);

    InstallLogContents contents = ReadLog(path);
    ASSERT_TRUE(contents.sound()) << "round " << round << "\n" << DescribeProblems(contents);
    // Lines torn in earlier rounds stay torn (each followed by the next round's ENABLE); this
    // round may add one, and only as the last line.
    const std::size_t new_torn = contents.torn_lines.size() - torn_before;
    EXPECT_LE(new_torn, contents.torn_last ? 1u : 0u) << "round " << round;
    torn_before = contents.torn_lines.size();
    std::vector<Session> sessions = SessionsOf(contents);
    ASSERT_EQ(sessions.size(), pids.size()) << "round " << round;
    // Checks the sessions of the earlier rounds again too, so damage that a later writer does to
    // older records is caught.
    for (std::size_t s = 0; s < sessions.size(); ++s) {
      EXPECT_EQ(sessions[s].pid, pids[s]);
      ExpectTheScriptInOrder(sessions[s]);
    }
    std::cout << "round " << round << ": " << sessions.back().records.size()
              << " records before the kill" << (contents.torn_last ? ", last line torn" : "")
              << "\n";
  }

  InstallLogWriter log;
  ASSERT_EQ(log.Enable(path), 0);
  ASSERT_EQ(log.NewAction("CreateDir", "\"C:\\After\""), 0);
  ASSERT_EQ(log.CommitAction(), 0);
  ASSERT_EQ(log.Disable(), 0);
  InstallLogContents contents = ReadLog(path);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  EXPECT_FALSE(contents.torn_last);
  std::vector<Session> sessions = SessionsOf(contents);
  ASSERT_EQ(sessions.size(), static_cast<std::size_t>(kRounds + 1));
  // BEGIN, COMMIT and DISABLE; before-images are not part of a session here.
  ASSERT_EQ(sessions.back().records.size(), 3u);
  // Ids keep rising across all sessions, so the highest one must belong to the action just
  // written.
  const LogAction* last = contents.FindAction(contents.HighestActionId());
  EXPECT_EQ(last->data, "\"C:\\After\"");
  EXPECT_EQ(last->state, LogActionState::kCommitted);
}

// Windows NT refuses CopyFile on a file another handle holds open for writing; the writer
// holds its log so from Enable to Disable, and the log is copied all the same.
TEST(InstallLogWriterTest, TheLogItHoldsCanBeCopiedWhileItWrites) {
  TempDirectory directory;
  const std::string path = directory / "INSTLOG.000";
  const std::string copy = directory / "UNINST.LOG";
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(path), 0);
  ASSERT_EQ(log.LogNote("before the copy"), 0);

  // The source as CopyFile opens it on Windows NT: refused while the writer holds the log.
  UniqueFile as_copy_file_opens_it(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_FALSE(as_copy_file_opens_it);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // Succeeds where the open above failed, because this copy tolerates the writer's handle on its
  // source.
  ASSERT_TRUE(CopyFileSharingWrites(path, copy, CopyDurability::kFlushed))
      << "error " << GetLastError();
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(path));

  // The destination must be new: an existing one stays as it is.
  ASSERT_EQ(log.LogNote("after the copy"), 0);
  EXPECT_FALSE(CopyFileSharingWrites(path, copy, CopyDurability::kFlushed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(copy).find("after the copy"), std::string::npos);

  // Nothing to copy from: no destination appears.
  const std::string nowhere = directory / "NOWHERE.LOG";
  EXPECT_FALSE(CopyFileSharingWrites(directory / "MISSING.000", nowhere, CopyDurability::kFlushed));
  EXPECT_FALSE(testing_support::FileExists(nowhere));
  ASSERT_EQ(log.Disable(), 0);
}

// An action on a file that the caller has just found absent records it absent without looking
// at it again (a look at a name that is not there costs a search of its whole directory on some
// file systems); any other action looks.
TEST(InstallLogWriterTest, AFileTheCallerFoundAbsentIsRecordedAbsentWithoutALook) {
  TempDirectory directory;
  const std::string path = directory / "~INS0001.TMP";
  const std::string data = "\"" + path + "\"";
  // Counts looks at this one path, whichever of the two replaced functions is used. Calls for
  // other paths pass through uncounted.
  int looks = 0;
  Replaced<&WindowsServices::FindFirstFileA> finds([&](LPCSTR name, LPWIN32_FIND_DATAA found) {
    if (std::string(name) == path) ++looks;
    return finds.original()(name, found);
  });
  Replaced<&WindowsServices::GetFileAttributesA> attributes([&](LPCSTR name) {
    if (std::string(name) == path) ++looks;
    return attributes.original()(name);
  });
  InstallLogWriter log;
  ASSERT_EQ(log.Enable(directory / "INSTLOG.000"), 0);
  // The number is exact: a caller's word that the file is absent costs no look, and an ordinary
  // begin costs one, not one through each function.
  const struct {
    FileLook look;
    int looks;
  } cases[] = {{FileLook::kAbsent, 0}, {FileLook::kLook, 1}};
  for (const auto& c : cases) {
    looks = 0;
    ASSERT_EQ(log.NewAction("TemporaryFile", data, BeginDurability::kOnDisk, c.look), 0);
    EXPECT_EQ(looks, c.looks);
    // The answer is the same whether the writer looked or took the caller's word.
    EXPECT_EQ(log.FileFoundBefore(path), std::optional<bool>(false));
    ASSERT_EQ(log.CommitAction(), 0);
  }
  ASSERT_EQ(log.Disable(), 0);
  InstallLogContents contents = ReadLog(directory / "INSTLOG.000");
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  ASSERT_EQ(contents.actions.size(), 2u);
  // Both actions leave the same before-image, so a reader of the log cannot tell which of them
  // looked.
  for (const LogAction& action : contents.actions)
    EXPECT_EQ(action.before, (std::vector<std::vector<std::string>>{{"FILE", path, "ABSENT"}}));
}

// A copy that is to stand for its source takes the source's creation and last-write times
// from the open source; any other copy has the times of its making.
TEST(InstallLogWriterTest, ACopyTakesItsSourcesTimesOnlyWhenAsked) {
  TempDirectory directory;
  const std::string source = directory / "SOURCE.DAT";
  WriteFileBytes(source, std::string(40000, 'x'));
  // Each pair gives the low and then the high 32 bits. The two times differ from each other, so
  // mixing them up would show.
  const FILETIME created{0x12345678u, 0x01a0b0c0u}, written{0x23456789u, 0x01b0c0d0u};
  {
    // The right to write attributes is enough to set the times. The inner block closes the handle
    // before the copying starts.
    UniqueFile file(CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && SetFileTime(file.get(), &created, nullptr, &written));
  }
  auto times_of = [](const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
    return std::pair{FileTimeNumber(data.ftCreationTime), FileTimeNumber(data.ftLastWriteTime)};
  };
  // The times must come out the same with either durability, so both go through the same checks.
  for (CopyDurability durability : {CopyDurability::kWritten, CopyDurability::kFlushed}) {
    const std::string kept = directory / "KEPT.DAT";
    const std::string made = directory / "MADE.DAT";
    ASSERT_TRUE(CopyFileSharingWrites(source, kept, durability, CopyTimes::kSourceTimes));
    ASSERT_TRUE(CopyFileSharingWrites(source, made, durability));
    EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(source));
    // As the file system keeps them: Wine's have no creation time of their own.
    EXPECT_EQ(times_of(kept), times_of(source));
    EXPECT_EQ(times_of(kept).second, FileTimeNumber(written));
    EXPECT_NE(times_of(made).second, FileTimeNumber(written));
    // The next pass uses the same two names, and the copy refuses a destination that exists.
    ASSERT_TRUE(DeleteFileA(kept.c_str()) && DeleteFileA(made.c_str()));
  }
}

}  // namespace
}  // namespace platform
