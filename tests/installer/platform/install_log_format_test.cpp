#include "installer/platform/install_log_format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;

// The example log of docs/install-log-format.md. Its checksums were computed apart from this
// code (zlib's crc32), so the encoder is checked against an outside reference.
constexpr std::string_view kExampleLog =
    "; Quillora Rirovoz setup log, written by the first stage\r\n"
    "INSTALL-LOG\t1\t0\t~9b1c39f8\r\n"
    "ENABLE\tC:\\TEMP\\INSTLOG.000\t221\t2024-05-01T09:30:00Z\t~a7d1cf66\r\n"
    "LOG\tDestination: C:\\Program Files\\Quillora\\\t~453d2457\r\n"
    "BEGIN\t1\tCreateDir\t\"C:\\Program Files\\Quillora\"\t~f0bcda70\r\n"
    "COMMIT\t1\t~6e63b015\r\n"
    "BEGIN\t2\tSharedFile\t\"C:\\WINNT\\System32\", \"QLRT32.DLL\"\t~6a4b228c\r\n"
    "  BEGIN\t3\tRegValue\t\"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
    "SharedDLLs\", \"C:\\WINNT\\System32\\QLRT32.DLL\"\t~91a6efa8\r\n"
    "  COMMIT\t3\t~cb69e755\r\n"
    "  NOTE\t2\tFile was not found or was an older version -- new file copied\t~c13f5490\r\n"
    "COMMIT\t2\t~f76ae1af\r\n"
    "BEGIN\t4\tPrivateFile\t\"C:\\Program Files\\Quillora\\\", \"100%25 PURE.TXT\"\t~17495756\r\n"
    "  WARNING\tWARNING:\tDURING THIS ACTION:\t4\tCould not read the version of%0AC:\\Program "
    "Files\\Quillora\\100%25 PURE.TXT\t~499eaac3\r\n"
    "ABORT\t4\t~1de4cbf5\r\n"
    "ERROR\tERROR:\t\t\tSetup cannot continue.\t~a02deccc\r\n"
    "DISABLE\t2024-05-01T09:31:12Z\t~a1ebd8c1\r\n";

// The second example of the document: a killed writer, a second one, and the move.
constexpr std::string_view kKilledThenMovedLog =
    "INSTALL-LOG\t1\t0\t~9b1c39f8\r\n"
    "ENABLE\tC:\\TEMP\\INSTLOG.000\t221\t2024-05-01T09:30:00Z\t~a7d1cf66\r\n"
    "BEGIN\t1\tPrivateFile\t\"C:\\Program Files\\Quillora\\\", \"QUILL.EXE\"\t~3bede27c\r\n"
    "  NOTE\t1\tFile was not found or was an older version -- new file copied\t~30eaebf4\r\n"
    "COMMIT\t1\t~6e63b015\r\n"
    "BEGIN\t2\tPrivateFile\t\"C:\\Progra\r\n"
    "ENABLE\tC:\\TEMP\\INSTLOG.000\t305\t2024-05-01T10:02:45Z\t~19dd9897\r\n"
    "BEGIN\t2\tCreateDir\t\"C:\\Program Files\\Quillora\\Samples\"\t~3559f1d7\r\n"
    "MOVED\tC:\\Program Files\\Quillora\\UNINST.LOG\t~b486120c\r\n";
// The file that the MOVED record above names. RESUME restates action 2 under the same id, so its
// COMMIT is found here, while the file it was moved from shows the action still open.
constexpr std::string_view kMovedToLog =
    "INSTALL-LOG\t1\t0\t~9b1c39f8\r\n"
    "ENABLE\tC:\\Program Files\\Quillora\\UNINST.LOG\t305\t2024-05-01T10:02:46Z\t~09c8abdd\r\n"
    "RESUME\t2\tCreateDir\t\"C:\\Program Files\\Quillora\\Samples\"\t~83241f25\r\n"
    "COMMIT\t2\t~f76ae1af\r\n";

// Takes the tag as text where the tests further down also use the overload with a LogRecordKind.
// Text lets a test write tags the reader does not know, such as LATER, and the field list is
// passed on unchecked, so records with too few or too many fields can be made too.
std::string Record(unsigned depth, std::string_view tag, const std::vector<std::string>& fields) {
  return EncodeLogRecord(depth, tag, fields);
}
// With the default this is the line INSTALL-LOG, 1, 0 that opens the example logs. The major
// version is fixed at 1; a test that needs another one calls Record itself.
std::string Header(const std::string& minor = "0") {
  return Record(0, "INSTALL-LOG", {"1", minor});
}
// Starts a session. Tests with several sessions pass different process ids to tell them apart; the
// path and the time are valid but otherwise play no part.
std::string Enable(const std::string& pid = "100") {
  return Record(0, "ENABLE", {"C:\\TEMP\\LOG.000", pid, "2024-05-01T09:30:00Z"});
}
// The id is text and not a number, so that a test can write ids a number could not carry, such as
// "01" or "4294967296". The default data is a directory and a file name, each in quotes.
std::string Begin(unsigned depth, const std::string& id, const std::string& key = "PrivateFile",
                  const std::string& data = "\"C:\\APP\\\", \"A.EXE\"") {
  return Record(depth, "BEGIN", {id, key, data});
}
// Closes an action by its id, with COMMIT unless ABORT is asked for. The depth only sets the
// indentation of the line; it does not choose the action that is closed.
std::string Close(unsigned depth, const std::string& id, std::string_view tag = "COMMIT") {
  return Record(depth, tag, {id});
}

// True as soon as one problem lies on the given line; problems on other lines do not matter. Lines
// count from 1, as in the records.
bool HasProblemAt(const InstallLogContents& contents, std::size_t line) {
  for (const LogProblem& problem : contents.problems) {
    if (problem.line == line) return true;
  }
  return false;
}

// Counts LF bytes: the comparison adds 1 for an LF and 0 otherwise. An LF within a field is
// written as %0A and so is not counted, nor is a last line without its line end.
std::size_t LineCount(std::string_view bytes) {
  std::size_t count = 0;
  for (char c : bytes) count += c == '\n';
  return count;
}

TEST(InstallLogChecksumTest, MatchesTheStandardCheckValue) {
  // The CRC-32 of the digits 1 to 9 is the published check value of the algorithm. A wrong
  // polynomial, bit order, start value or final inversion would change it.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
  // The s suffix keeps the zero byte: a plain literal would become an empty string here. The
  // result differs from that of the empty string above, so a zero byte counts towards the
  // checksum.
  EXPECT_EQ(Crc32("\0"s), 0xD202EF8Du);
}

TEST(InstallLogFieldTest, OnlyTheFiveSpecialBytesAreEscapedAndEveryByteComesBack) {
  std::string every_byte;
  // The counter is an int because a char could not reach 256, and the loop would not end.
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  std::string escaped = EscapeLogField(every_byte);
  std::string expected;
  // Builds the expected text independently of the encoder. Five of the 256 bytes grow from one
  // character to three, so the escaped text has 266 characters.
  for (char c : every_byte) {
    switch (c) {
      case '%': expected += "%25"; break;
      case '\t': expected += "%09"; break;
      case '\r': expected += "%0D"; break;
      case '\n': expected += "%0A"; break;
      case '\0': expected += "%00"; break;
      default: expected += c;
    }
  }
  EXPECT_EQ(escaped, expected);
  EXPECT_EQ(UnescapeLogField(escaped), every_byte);
  // Backslash, tilde, semicolon, equals sign and quotes stay as they are, although the tilde also
  // opens the checksum and the semicolon a comment line. Paths therefore stay readable in the log.
  EXPECT_EQ(EscapeLogField("C:\\PROGRA~1\\Quill ora\\a;b=\"c\""),
            "C:\\PROGRA~1\\Quill ora\\a;b=\"c\"");
}

TEST(InstallLogFieldTest, MalformedEscapesAndRawControlBytesAreRefused) {
  // Each byte has one accepted spelling. "%41" is proper hexadecimal but stands for a letter that
  // needs no escape, and "%0d" has a small letter where the encoder writes "%0D"; both are
  // refused, like a cut escape or a raw tab, CR, LF or zero byte.
  for (std::string text :
       {"%"s, "50%"s, "%2"s, "%41"s, "%0d"s, "%0a"s, "%%"s, "a\tb"s, "a\rb"s, "a\nb"s, "a\0b"s}) {
    EXPECT_FALSE(UnescapeLogField(text)) << text;
  }
}

TEST(InstallLogEncodingTest, WritesTheDocumentedExampleByteForByte) {
  // The comment line is written by hand because the encoder produces records only.
  std::string log = "; Quillora Rirovoz setup log, written by the first stage\r\n";
  log += Header();
  // The time is padded to fixed widths: 2024, 5, 1, 9, 30, 0 becomes 2024-05-01T09:30:00Z.
  log += Record(0, "ENABLE", {"C:\\TEMP\\INSTLOG.000", "221", FormatLogTime(2024, 5, 1, 9, 30, 0)});
  log += Record(0, "LOG", {"Destination: C:\\Program Files\\Quillora\\"});
  log += Begin(0, "1", "CreateDir", "\"C:\\Program Files\\Quillora\"");
  log += Close(0, "1");
  log += Begin(0, "2", "SharedFile", "\"C:\\WINNT\\System32\", \"QLRT32.DLL\"");
  // Depth 1 puts two spaces in front of the record, which shows a reader that action 3 lies within
  // action 2.
  log += Begin(1, "3", "RegValue",
               "\"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\", "
               "\"C:\\WINNT\\System32\\QLRT32.DLL\"");
  log += Close(1, "3");
  log += EncodeLogRecord(1, LogRecordKind::kActionNote,
                         {"2", "File was not found or was an older version -- new file copied"});
  log += Close(0, "2");
  // The percent sign goes in unescaped and comes out as "100%25 PURE.TXT". A caller that escaped
  // it beforehand would get it escaped twice.
  log += Begin(0, "4", "PrivateFile", "\"C:\\Program Files\\Quillora\\\", \"100% PURE.TXT\"");
  log += EncodeLogRecord(
      1, LogRecordKind::kWarning,
      {"WARNING:", "DURING THIS ACTION:", "4",
       "Could not read the version of\nC:\\Program Files\\Quillora\\100% PURE.TXT"});
  log += Close(0, "4", "ABORT");
  // Empty fields keep their places: the two empty ones leave three tabs in a row between "ERROR:"
  // and the text.
  log += EncodeLogRecord(0, LogRecordKind::kError, {"ERROR:", "", "", "Setup cannot continue."});
  log += EncodeLogRecord(0, LogRecordKind::kDisable, {FormatLogTime(2024, 5, 1, 9, 31, 12)});
  EXPECT_EQ(log, kExampleLog);
}

TEST(InstallLogReaderTest, ReadsTheDocumentedExample) {
  InstallLogContents contents = ParseInstallLog(kExampleLog);
  // Stops the test here when the log is not sound, since the checks below index into the records
  // and actions.
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  EXPECT_EQ(contents.format, LogFormat::kSupported);
  EXPECT_EQ(contents.major_version, 1u);
  EXPECT_EQ(contents.minor_version, 0u);
  EXPECT_FALSE(contents.torn_last);
  EXPECT_TRUE(contents.torn_lines.empty());
  // The log has sixteen lines, and the first is a comment that is no record.
  ASSERT_EQ(contents.records.size(), 15u);
  EXPECT_EQ(contents.records[0].kind, LogRecordKind::kHeader);
  EXPECT_EQ(contents.records[0].line, 2u);
  EXPECT_EQ(contents.records[0].offset, kExampleLog.find("INSTALL-LOG"));
  const LogRecord& warning = contents.records[11];
  EXPECT_EQ(warning.kind, LogRecordKind::kWarning);
  EXPECT_EQ(warning.fields,
            (std::vector<std::string>{
                "WARNING:", "DURING THIS ACTION:", "4",
                "Could not read the version of\nC:\\Program Files\\Quillora\\100% PURE.TXT"}));
  EXPECT_EQ(contents.records[13].kind, LogRecordKind::kError);

  ASSERT_EQ(contents.actions.size(), 4u);
  const LogAction& shared = contents.actions[1];
  EXPECT_EQ(shared.id, 2u);
  EXPECT_EQ(shared.key, "SharedFile");
  EXPECT_EQ(shared.data, "\"C:\\WINNT\\System32\", \"QLRT32.DLL\"");
  EXPECT_EQ(shared.state, LogActionState::kCommitted);
  // The note comes after the COMMIT of action 3, when action 2 is the innermost open action again,
  // and so it belongs to action 2.
  EXPECT_EQ(shared.notes, std::vector<std::string>{
                              "File was not found or was an older version -- new file copied"});
  EXPECT_EQ(contents.actions[2].parent, 2u);
  EXPECT_EQ(contents.actions[2].state, LogActionState::kCommitted);
  EXPECT_EQ(contents.FindAction(4)->state, LogActionState::kAborted);
  EXPECT_EQ(contents.FindAction(4)->data, "\"C:\\Program Files\\Quillora\\\", \"100% PURE.TXT\"");
  EXPECT_EQ(contents.HighestActionId(), 4u);
}

TEST(InstallLogReaderTest, ReadsTheDocumentedKilledAndMovedExample) {
  InstallLogContents temporary = ParseInstallLog(kKilledThenMovedLog);
  ASSERT_TRUE(temporary.sound()) << DescribeProblems(temporary);
  // The braces make a list with the single element 6, the line on which the BEGIN breaks off. It
  // is torn but not the last line, because the second writer went on after it.
  EXPECT_EQ(temporary.torn_lines, std::vector<std::size_t>{6});
  EXPECT_FALSE(temporary.torn_last);
  ASSERT_EQ(temporary.actions.size(), 2u);
  EXPECT_EQ(temporary.FindAction(1)->state, LogActionState::kCommitted);
  // The torn BEGIN also carried id 2 but was not taken as a record, so the second writer's use of
  // the id is no repetition.
  EXPECT_EQ(temporary.FindAction(2)->key, "CreateDir");
  // MOVED does not close an action. It stays open in this file, and its end is recorded in the
  // other one.
  EXPECT_EQ(temporary.FindAction(2)->state, LogActionState::kOpen);
  EXPECT_EQ(temporary.records.back().kind, LogRecordKind::kMoved);

  InstallLogContents placed = ParseInstallLog(kMovedToLog);
  ASSERT_TRUE(placed.sound()) << DescribeProblems(placed);
  ASSERT_EQ(placed.actions.size(), 1u);
  // No BEGIN with this id precedes the RESUME in this file, so the RESUME itself creates the
  // action and marks it.
  EXPECT_TRUE(placed.actions[0].begun_elsewhere);
  EXPECT_EQ(placed.actions[0].state, LogActionState::kCommitted);
}

TEST(InstallLogReaderTest, EveryByteComesBackFromEveryKindOfField) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  // Free text fields get all 256 bytes; the ids, the process id and the time keep valid values,
  // because the reader checks those. MOVED has to come last, since a record after it would be a
  // problem.
  std::string log = Header() + Record(0, "ENABLE", {every_byte, "7", "2024-12-31T23:59:59Z"}) +
                    Begin(0, "9", every_byte, every_byte) + Record(1, "NOTE", {"9", every_byte}) +
                    Record(1, "ERROR", {every_byte, every_byte, "9", every_byte}) + Close(0, "9") +
                    Record(0, "LOG", {every_byte}) + Record(0, "MOVED", {every_byte});
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  ASSERT_EQ(contents.records.size(), 8u);
  EXPECT_EQ(contents.records[1].fields[0], every_byte);
  EXPECT_EQ(contents.records[4].fields,
            (std::vector<std::string>{every_byte, every_byte, "9", every_byte}));
  EXPECT_EQ(contents.records[6].fields[0], every_byte);
  EXPECT_EQ(contents.records[7].fields[0], every_byte);
  EXPECT_EQ(contents.actions[0].key, every_byte);
  EXPECT_EQ(contents.actions[0].data, every_byte);
  EXPECT_EQ(contents.actions[0].notes, std::vector<std::string>{every_byte});
  EXPECT_EQ(LineCount(log), 8u) << "no escaped byte may end a line";
}

// A log whose writer was stopped while it wrote its last line, and what a later writer adds.
struct TornCase {
  std::string whole;      // the records that were whole
  std::string last_line;  // the line being written
};

// Gives four whole records with two nested actions open, and then a note on the inner one. The
// note's text holds each of the five escaped bytes, so a cut can also fall in the middle of an
// escape. The s suffix keeps the text after the zero byte.
TornCase KilledInsideAnAction() {
  return {Header() + Enable() + Begin(0, "1") + Begin(1, "2", "CreateDir", "\"C:\\APP\\SUB\""),
          Record(2, "NOTE", {"2", "100% done\r\n\twith\0 every special byte"s})};
}

// The records before the torn line are all there; the torn note is not.
void ExpectOnlyTheWholeRecords(const InstallLogContents& contents, std::size_t cut,
                               std::size_t records, std::size_t actions) {
  EXPECT_TRUE(contents.sound()) << "cut at " << cut << "\n" << DescribeProblems(contents);
  EXPECT_EQ(contents.records.size(), records) << "cut at " << cut;
  // Must stop before the next line indexes the second action. That action is the one the torn note
  // was meant for, so an empty list of notes shows that no part of the line was used.
  ASSERT_EQ(contents.actions.size(), actions) << "cut at " << cut;
  EXPECT_TRUE(contents.actions[1].notes.empty()) << "cut at " << cut;
}

TEST(InstallLogTornTest, ACutAtEveryOffsetOfTheLastLineIsATornRecord) {
  TornCase log = KilledInsideAnAction();
  // Starts at 1, as a cut at 0 leaves no torn line at all, and ends one byte short of the whole
  // line, which is checked after the loop.
  for (std::size_t cut = 1; cut < log.last_line.size(); ++cut) {
    std::string bytes = log.whole + log.last_line.substr(0, cut);
    InstallLogContents torn = ParseInstallLog(bytes);
    ExpectOnlyTheWholeRecords(torn, cut, 4, 2);
    // This also holds for the cut that lacks only the CR LF: with a complete checksum but no line
    // end, a last line still counts as torn.
    EXPECT_TRUE(torn.torn_last) << "cut at " << cut;
    EXPECT_EQ(torn.torn_lines, std::vector<std::size_t>{5}) << "cut at " << cut;

    // A later writer starts on a fresh line with its own ENABLE. The torn line stays torn,
    // unless only its CR LF was missing: then its checksum proves it complete.
    InstallLogContents continued = ParseInstallLog(bytes + "\r\n" + Enable("200") + Begin(0, "3"));
    EXPECT_FALSE(continued.torn_last) << "cut at " << cut;
    EXPECT_EQ(continued.FindAction(3)->parent, 0u) << "the killed session's actions are not open";
    // Here the added CR LF completes the line. One byte further the cut already contains the CR,
    // the line then ends in CR CR LF, and it stays torn.
    if (cut == log.last_line.size() - 2) {
      EXPECT_TRUE(continued.sound()) << DescribeProblems(continued);
      EXPECT_TRUE(continued.torn_lines.empty());
      EXPECT_EQ(continued.FindAction(2)->notes.size(), 1u);
    } else {
      // Six records are the four whole ones plus the new ENABLE and BEGIN; the three actions are
      // 1, 2 and 3.
      ExpectOnlyTheWholeRecords(continued, cut, 6, 3);
      EXPECT_EQ(continued.torn_lines, std::vector<std::size_t>{5}) << "cut at " << cut;
    }
  }
  InstallLogContents whole = ParseInstallLog(log.whole + log.last_line);
  EXPECT_TRUE(whole.sound());
  EXPECT_FALSE(whole.torn_last);
  EXPECT_EQ(whole.actions[1].notes.size(), 1u);
}

TEST(InstallLogTornTest, ZerosLeftByAPowerCutAreATornRecord) {
  TornCase log = KilledInsideAnAction();
  const std::size_t length = log.last_line.size();
  // The tails are as long as the line itself, as after a crash that kept the file's new size but
  // lost some or all of its data.
  const std::vector<std::string> tails = {
      std::string(length, '\0'),                                     // size grew, no data
      log.last_line.substr(0, 17) + std::string(length - 17, '\0'),  // part of the data
      log.last_line.substr(0, length - 2) + std::string(2, '\0'),    // all but the CR LF
      std::string(3, '\0') + log.last_line.substr(3),                // a lost first sector
  };
  for (std::size_t i = 0; i < tails.size(); ++i) {
    InstallLogContents torn = ParseInstallLog(log.whole + tails[i]);
    // The helper's cut is the index of the tail here, so "cut at 2" in a failure message means the
    // third tail.
    ExpectOnlyTheWholeRecords(torn, i, 4, 2);
    EXPECT_TRUE(torn.torn_last) << "tail " << i;

    // The last tail kept its own CR LF. Another one would put an empty line between the torn line
    // and the ENABLE that has to follow it.
    std::string fresh_line = tails[i].ends_with("\r\n") ? "" : "\r\n";
    InstallLogContents continued = ParseInstallLog(log.whole + tails[i] + fresh_line + Enable());
    ExpectOnlyTheWholeRecords(continued, i, 5, 2);
    EXPECT_FALSE(continued.torn_last) << "tail " << i;
    EXPECT_EQ(continued.torn_lines.size(), 1u) << "tail " << i;
  }
}

TEST(InstallLogCorruptionTest, AnyChangedByteOfARecordInTheMiddleIsFound) {
  const std::string before = Header() + Enable() + Begin(0, "1");
  const std::string middle =
      Record(1, "NOTE", {"1", "File currently on disk was already up to date"});
  // An intact COMMIT follows the damaged line. With neither the end of the file nor a fresh ENABLE
  // after it, the damage cannot pass as a torn write.
  const std::string after = Close(0, "1") + Record(0, "LOG", {"done"});
  const std::size_t middle_line = 4;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    for (char flip : {'\x01', '\x20', '\x80'}) {
      std::string damaged = middle;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      InstallLogContents contents = ParseInstallLog(before + damaged + after);
      EXPECT_TRUE(HasProblemAt(contents, middle_line))
          << "byte " << i << " flipped by " << int(static_cast<unsigned char>(flip)) << "\n"
          << DescribeProblems(contents);
    }
  }
}

TEST(InstallLogCorruptionTest, ADamagedLineIsExcusedOnlyWhenAFreshEnableOrHeaderFollows) {
  // Ends in a proper CR LF but breaks off before its checksum, as when a later writer has ended
  // the torn line.
  const std::string damaged = "BEGIN\t2\tPrivateFile\t\"C:\\AP\r\n";
  struct Case {
    const char* name;
    std::string log;
    bool sound;
  };
  // A writer that appends after a torn line begins with ENABLE, or with a header if the file has
  // none yet. So a damaged line is accepted right before one of these or at the end of the file; a
  // comment or a second damaged line in between is enough to make the log unsound.
  const Case cases[] = {
      {"followed by ENABLE", Header() + Enable() + damaged + Enable() + Begin(0, "2"), true},
      {"a torn header, then the header", damaged + Header() + Enable(), true},
      {"the last line", Header() + Enable() + damaged, true},
      {"followed by a record", Header() + Enable() + damaged + Begin(0, "2"), false},
      {"followed by a comment", Header() + Enable() + damaged + "; c\r\n" + Enable(), false},
      {"two in a row", Header() + Enable() + damaged + damaged + Enable(), false},
      {"a lone LF", Header() + Enable() + "\n" + Begin(0, "2"), false},
  };
  for (const Case& c : cases) {
    InstallLogContents contents = ParseInstallLog(c.log);
    EXPECT_EQ(contents.sound(), c.sound) << c.name << "\n" << DescribeProblems(contents);
  }
}

TEST(InstallLogReaderTest, CommentsAndEmptyLinesAreNotRecords) {
  // Four lines, one of them empty. The bytes above 127 show that comment text need not be ASCII.
  const std::string first_stage = "; Setup log\r\n;\r\n\r\n; Source: D:\\DISK1\\ \xe9t\xe9\r\n";
  InstallLogContents only_comments = ParseInstallLog(first_stage);
  EXPECT_TRUE(only_comments.sound());
  EXPECT_EQ(only_comments.format, LogFormat::kNoRecords);
  EXPECT_TRUE(only_comments.records.empty());

  InstallLogContents log = ParseInstallLog(first_stage + Header() + Enable() +
                                           "; a note for people\r\n\r\n" + Begin(0, "1"));
  EXPECT_TRUE(log.sound()) << DescribeProblems(log);
  EXPECT_EQ(log.records.size(), 3u);
  // Four lines of the first stage, the header on 5, ENABLE on 6, a comment and an empty line, and
  // then BEGIN on 9.
  EXPECT_EQ(log.records[2].line, 9u);

  InstallLogContents raw_cr = ParseInstallLog(Header() + Enable() + "; a\rb\r\n" + Begin(0, "1"));
  // A comment may not hold a CR other than the one of its line end.
  EXPECT_TRUE(HasProblemAt(raw_cr, 3));
  EXPECT_EQ(ParseInstallLog("").format, LogFormat::kNoRecords);
}

TEST(InstallLogReaderTest, UnknownTagsAreKeptAndSkipped) {
  std::string log = Header() + Enable() + Begin(0, "1") +
                    Record(1, "LATER", {"1", "attributes", "32", "and more"}) +
                    Record(1, "X-2", {}) + Close(0, "1") + Record(0, "SNAPSHOT", {""});
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  ASSERT_EQ(contents.records.size(), 7u);
  // An unknown tag is no problem even inside an action: the record is kept with its tag and
  // fields, and the action goes on as if it were not there.
  EXPECT_EQ(contents.records[3].kind, LogRecordKind::kUnknown);
  EXPECT_EQ(contents.records[3].tag, "LATER");
  EXPECT_EQ(contents.records[3].fields.size(), 4u);
  EXPECT_TRUE(contents.records[4].fields.empty());
  // One empty field is not the same as no field: X-2 above has an empty list, SNAPSHOT a list with
  // one empty string.
  EXPECT_EQ(contents.records[6].fields, std::vector<std::string>{""});
  EXPECT_EQ(contents.actions[0].state, LogActionState::kCommitted);
}

TEST(InstallLogReaderTest, RecordsThatBreakTheRulesAreReportedAndLeftOut) {
  struct Case {
    const char* name;
    std::string records;  // after the header and an ENABLE
  };
  // Each entry breaks one rule. The ids must be decimal numbers from 1 up that fit in 32 bits,
  // without leading zeros, so 4294967296, which is 2 to the power of 32, is one too many. COMMIT,
  // ABORT, NOTE and WARNING must name the innermost open action.
  const Case cases[] = {
      {"commit with no open action", Close(0, "1")},
      {"commit of an outer action", Begin(0, "1") + Begin(1, "2") + Close(1, "1")},
      {"abort of an unknown id", Begin(0, "1") + Close(0, "7", "ABORT")},
      {"an id used twice", Begin(0, "1") + Close(0, "1") + Begin(0, "1")},
      {"id zero", Begin(0, "0")},
      {"id with a leading zero", Begin(0, "01")},
      {"id beyond 32 bits", Begin(0, "4294967296")},
      {"note on an outer action", Begin(0, "1") + Begin(1, "2") + Record(2, "NOTE", {"1", "x"})},
      {"note with no action", Record(0, "NOTE", {"1", "x"})},
      {"warning naming an action while none is open", Record(0, "WARNING", {"W:", "D:", "1", "x"})},
      {"warning naming the wrong action",
       Begin(0, "1") + Record(1, "WARNING", {"W:", "D:", "", "x"})},
      {"too few fields", Record(0, "BEGIN", {"1", "PrivateFile"})},
      {"too many fields", Record(0, "COMMIT", {"1", "extra"})},
      {"a second header", Header()},
      {"a record after DISABLE", Record(0, "DISABLE", {"2024-05-01T09:30:00Z"}) + Begin(0, "1")},
      {"a record after MOVED", Record(0, "MOVED", {"D:\\LOG"}) + Record(0, "LOG", {"x"})},
      {"RESUME not after ENABLE", Record(0, "LOG", {"x"}) + Record(0, "RESUME", {"1", "k", "d"})},
      {"RESUME of a closed action",
       Begin(0, "1") + Close(0, "1") + Enable() +
           Record(0, "RESUME", {"1", "PrivateFile", "\"C:\\APP\\\", \"A.EXE\""})},
      {"RESUME with other data",
       Begin(0, "1") + Enable() + Record(0, "RESUME", {"1", "PrivateFile", "other"})},
      {"ENABLE with a bad process id",
       Record(0, "ENABLE", {"C:\\L", "-1", "2024-05-01T09:30:00Z"})},
      {"ENABLE with a bad time", Record(0, "ENABLE", {"C:\\L", "1", "2024-13-01T09:30:00Z"})},
      {"DISABLE with a bad time", Record(0, "DISABLE", {"2024-05-01 09:30:00"})},
  };
  for (const Case& c : cases) {
    InstallLogContents contents = ParseInstallLog(Header() + Enable() + c.records);
    EXPECT_FALSE(contents.sound()) << c.name;
    EXPECT_EQ(contents.problems.size(), 1u) << c.name << "\n" << DescribeProblems(contents);
    // The 2 stands for the header and the first ENABLE. For "abort of an unknown id" the text adds
    // two lines: BEGIN is kept and ABORT reported, so three records and one problem make 4.
    EXPECT_EQ(contents.records.size() + contents.problems.size(), 2 + LineCount(c.records))
        << c.name << ": the offending record is left out, the others kept";
  }
}

TEST(InstallLogReaderTest, AProblemQuotesTheLogsTextAsTheFileWritesIt) {
  InstallLogContents contents =
      ParseInstallLog(Header() + Enable() + Begin(0, "1") + Close(1, "2\n\0x"s));
  ASSERT_EQ(contents.problems.size(), 1u);
  // The id was read back with a real LF and a zero byte in it. The message shows them escaped, so
  // it stays on one line and can be searched for in the file; the 1 in brackets is the action that
  // is open.
  EXPECT_EQ(contents.problems[0].message,
            "action '2%0A%00x' is not the innermost open action (1)");
}

TEST(InstallLogReaderTest, TheHeaderDecidesWhetherTheFileCanBeRead) {
  // A comment may stand before the header, a record may not. Without a header the file counts as
  // foreign and none of its records are taken.
  InstallLogContents no_header = ParseInstallLog("; c\r\n" + Enable() + Begin(0, "1"));
  EXPECT_EQ(no_header.format, LogFormat::kForeign);
  EXPECT_TRUE(no_header.records.empty());
  EXPECT_FALSE(no_header.sound());

  InstallLogContents text_file = ParseInstallLog("Hello\r\nWorld\r\n");
  EXPECT_FALSE(text_file.sound());

  InstallLogContents newer_major =
      ParseInstallLog(Record(0, "INSTALL-LOG", {"2", "0"}) + Enable() + Begin(0, "1"));
  EXPECT_EQ(newer_major.format, LogFormat::kUnsupportedVersion);
  EXPECT_EQ(newer_major.major_version, 2u);
  EXPECT_TRUE(newer_major.records.empty()) << "nothing after the header is read";
  // The unsupported version is the one problem; the valid records after the header are neither
  // read nor reported.
  EXPECT_EQ(newer_major.problems.size(), 1u);

  // A later minor version may add fields at the end of a record; this reader ignores them.
  std::string grown = Enable() + Record(0, "BEGIN", {"1", "PrivateFile", "\"A\"", "new field"}) +
                      Record(0, "COMMIT", {"1", "new field"});
  const std::string own_minor = std::to_string(kInstallLogMinorVersion);
  // Built from the constant, so the test still uses a newer minor version after the reader's own
  // has been raised.
  InstallLogContents newer_minor =
      ParseInstallLog(Header(std::to_string(kInstallLogMinorVersion + 1)) + grown);
  EXPECT_TRUE(newer_minor.sound()) << DescribeProblems(newer_minor);
  EXPECT_EQ(newer_minor.actions[0].state, LogActionState::kCommitted);
  // Under the reader's own minor version the extra fields have no excuse, so BEGIN and COMMIT are
  // reported, one problem each.
  EXPECT_EQ(ParseInstallLog(Header(own_minor) + grown).problems.size(), 2u);

  // Too few or too many fields make the header itself unusable. The file then counts as foreign
  // and not as a newer version.
  EXPECT_EQ(ParseInstallLog(Record(0, "INSTALL-LOG", {"1"})).format, LogFormat::kForeign);
  EXPECT_EQ(ParseInstallLog(Record(0, "INSTALL-LOG", {"1", "0", "x"})).format, LogFormat::kForeign);
}

TEST(InstallLogSessionTest, AFreshEnableEndsTheKilledSessionAndLeavesItsActionsOpen) {
  std::string log = Header() + Enable("100") + Begin(0, "1") + Begin(1, "2") + Enable("200") +
                    Begin(0, "3") + Close(0, "3");
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << DescribeProblems(contents);
  EXPECT_EQ(contents.FindAction(1)->state, LogActionState::kOpen);
  EXPECT_EQ(contents.FindAction(2)->state, LogActionState::kOpen);
  // Actions 1 and 2 have no closing record, yet action 3 has no parent: nesting starts afresh with
  // each ENABLE.
  EXPECT_EQ(contents.FindAction(3)->parent, 0u);
  EXPECT_EQ(contents.FindAction(3)->state, LogActionState::kCommitted);

  EXPECT_FALSE(ParseInstallLog(log + Close(0, "2")).sound())
      << "a later session cannot close the killed session's actions";
}

TEST(InstallLogSessionTest, ResumeContinuesAnOpenActionOrNamesOneBegunElsewhere) {
  // Logging moved away from this file and back: the action open here continues.
  std::string same_file =
      Header() + Enable() + Begin(0, "1") + Record(0, "MOVED", {"D:\\L"}) + Enable() +
      Record(0, "RESUME", {"1", "PrivateFile", "\"C:\\APP\\\", \"A.EXE\""}) + Close(0, "1");
  InstallLogContents back = ParseInstallLog(same_file);
  ASSERT_TRUE(back.sound()) << DescribeProblems(back);
  // RESUME went on with the action that BEGIN had created and did not add a second one. That
  // requires the same id, key and data and an action that is still open.
  ASSERT_EQ(back.actions.size(), 1u);
  EXPECT_FALSE(back.actions[0].begun_elsewhere);
  EXPECT_EQ(back.actions[0].state, LogActionState::kCommitted);

  // A fresh file: the resumed actions were begun in the file logging moved from.
  std::string fresh = Header() + Enable() + Record(0, "RESUME", {"5", "CreateDir", "\"C:\\A\""}) +
                      Record(1, "RESUME", {"6", "CreateDir", "\"C:\\A\\B\""}) + Close(1, "6") +
                      Begin(0, "7") + Close(0, "7", "ABORT") + Close(0, "5");
  InstallLogContents moved = ParseInstallLog(fresh);
  ASSERT_TRUE(moved.sound()) << DescribeProblems(moved);
  ASSERT_EQ(moved.actions.size(), 3u);
  EXPECT_TRUE(moved.FindAction(5)->begun_elsewhere);
  EXPECT_EQ(moved.FindAction(6)->parent, 5u);
  // Action 7 is written without indentation, yet it belongs to 5. The parent follows from what is
  // open at that point, which is 5 once 6 is closed, and not from the depth.
  EXPECT_EQ(moved.FindAction(7)->parent, 5u);
  EXPECT_EQ(moved.FindAction(5)->state, LogActionState::kCommitted);
}

// What a reading kept, as text: its records written again, and its actions and problems.
std::string KeptText(const InstallLogContents& contents) {
  std::string text;
  for (const LogRecord& record : contents.records)
    text += std::to_string(record.offset) + " " + EncodeLogRecord(0, record.tag, record.fields);
  for (const LogAction& action : contents.actions) {
    text += "action " + std::to_string(action.id) + " " + action.key + " " + action.data + " " +
            std::to_string(static_cast<int>(action.state)) + " in " +
            std::to_string(action.parent) + ", " + std::to_string(action.notes.size()) + " notes\n";
  }
  for (std::uint32_t id : contents.closed_action_ids) text += "closed " + std::to_string(id) + "\n";
  for (std::size_t line : contents.torn_lines) text += "torn " + std::to_string(line) + "\n";
  return text + DescribeProblems(contents);
}

TEST(InstallLogReaderTest, ALogReadInPiecesOfAnySizeReadsAsItDoesWhole) {
  TornCase torn = KilledInsideAnAction();
  const std::string logs[] = {std::string(kExampleLog), std::string(kKilledThenMovedLog),
                              torn.whole + torn.last_line.substr(0, 9),
                              Header() + "BEGIN\t1\tdamaged\r\n" + Enable() + Begin(0, "2")};
  for (const std::string& log : logs) {
    const std::string whole = KeptText(ParseInstallLog(log));
    for (std::size_t piece = 1; piece <= log.size(); ++piece) {
      InstallLogParser parser;
      for (std::size_t at = 0; at < log.size(); at += piece) parser.Add(log.substr(at, piece));
      ASSERT_EQ(KeptText(parser.Finish()), whole) << "pieces of " << piece << " bytes";
    }
  }
}

TEST(InstallLogReaderTest, ReadForItsActionsALogKeepsTheOpenOnesAndOnlyTheIdsOfTheOthers) {
  std::string log = Header() + Enable("100") + Begin(0, "1") + Begin(1, "2") + Close(1, "2") +
                    Begin(1, "3") + Enable("200") + Begin(0, "7") + Close(0, "7", "ABORT") +
                    Begin(0, "4") + Close(0, "4") + Record(0, "UNDONE", {"4"});
  InstallLogContents slim = ParseInstallLog(log, LogDetail::kActions);
  ASSERT_TRUE(slim.sound()) << DescribeProblems(slim);
  EXPECT_EQ(KeptText(slim),
            "action 1 PrivateFile \"C:\\APP\\\", \"A.EXE\" 0 in 0, 0 notes\n"
            "action 3 PrivateFile \"C:\\APP\\\", \"A.EXE\" 0 in 1, 0 notes\n"
            "closed 2\nclosed 4\nclosed 7\n");
  EXPECT_EQ(slim.HighestActionId(), 7u);
  EXPECT_TRUE(slim.UsesActionId(2) && slim.UsesActionId(3) && !slim.UsesActionId(5));
  // A closed action is known by its id: beginning it again is the same fault either way.
  std::string again = log + Enable("300") + Begin(0, "2");
  EXPECT_EQ(DescribeProblems(ParseInstallLog(again, LogDetail::kActions)),
            DescribeProblems(ParseInstallLog(again)));
  EXPECT_FALSE(ParseInstallLog(again, LogDetail::kActions).sound());
}

}  // namespace
}  // namespace platform
