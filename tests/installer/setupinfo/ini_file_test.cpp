/*
 * Checks how single values are read out of ini files and how the entries of one ini file are
 * merged into another, mostly on real files in a temporary directory. The reader gives the empty
 * text for an absent entry and for an empty one alike, and the merge likewise fills in an entry
 * whose value is empty. As a rule a missing target receives a copy of the whole merge file, while
 * an existing one receives its lacking entries one at a time through the profile writer.
 * RecordedWrites tells the two paths apart, and the scripted message boxes catch what a failed
 * merge reports.
 */
#include "installer/setupinfo/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace setupinfo {
namespace {

using testing_support::ReadFileBytes;
using testing_support::ScriptedMessageBoxes;
using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

using namespace std::string_literals;

// Longer than the reader's limit, so that the cut shows. The letters run through the alphabet, so
// the last one kept of 254 is index 253, and 253 % 26 = 19 gives 't'.
const std::string kLongValue = [] {
  std::string value;
  for (int i = 0; i < 300; ++i) value += static_cast<char>('a' + i % 26);
  return value;
}();

TEST(ReadIniValueTest, ReadsRealProfileFiles) {
  TempDirectory dir;
  std::string file = dir / "SETUP.LST";
  WriteFileBytes(file,
                 "[Setup]\r\n"
                 "Title=Quillora Rirovoz\r\n"
                 "Padded=\"Quillora   \"\r\n"
                 "Empty=\r\n"
                 "Long=" + kLongValue + "\r\n"
                 "[Files]\r\n"
                 "File1=one\r\n");
  struct Case {
    std::string file, section, key, expected;
  };
  // Section and key names match in any case. The long value stops at 254 characters because the
  // reader passes a buffer of 255, one of which is taken by the closing NUL.
  for (const Case& c : std::vector<Case>{
           {file, "Setup", "Title", "Quillora Rirovoz"},
           {file, "setup", "TITLE", "Quillora Rirovoz"},
           {file, "Files", "File1", "one"},
           // The platform's reader drops the quotes and keeps the blanks inside them.
           {file, "Setup", "Padded", "Quillora"},
           {file, "Setup", "Long", kLongValue.substr(0, 254)},
           // An empty value, a missing key, section or file: all the empty text.
           {file, "Setup", "Empty", ""},
           {file, "Setup", "AppExe", ""},
           {file, "Full", "File1", ""},
           {dir / "MISSING.LST", "Setup", "Title", ""},
       })
    EXPECT_EQ(ReadIniValue(c.file, c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST(ReadIniValueTest, TakesTheBufferOnlyUpToItsFirstNul) {
  struct Case {
    std::string written;  // what the reader puts into the buffer
    DWORD count;
    std::string expected;
  };
  // The explicit lengths keep the characters after the embedded NUL, which a plain literal would
  // lose. In the second case the count is 4, yet the text is empty because the NUL comes first.
  for (const Case& c : std::vector<Case>{
           {std::string("abc\0def", 7), 7, "abc"},
           {std::string("\0def", 4), 4, ""},
           // Without a NUL the blanks that the buffer started with end the text.
           {"abc  ", 5, "abc"},
           // A count of 0 means nothing was found, whatever the buffer holds.
           {"abc", 0, ""},
       }) {
    // Made anew for each case, so the comparison below also proves that one read makes exactly one
    // call.
    std::vector<std::string> calls;
    platform::Replaced<&platform::WindowsServices::GetPrivateProfileStringA> reader(
        [&](LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR file) {
          calls.push_back(std::string(section) + "|" + key + "|" + fallback + "|" +
                          std::to_string(size) + "|" + file);
          // Copies no closing NUL of its own, so what follows the text in the buffer is whatever
          // ReadIniValue put there before the call.
          std::copy(c.written.begin(), c.written.end(), buffer);
          return c.count;
        });
    EXPECT_EQ(ReadIniValue("C:\\SETUP.LST", "Setup", "Title"), c.expected);
    EXPECT_EQ(calls, std::vector<std::string>{"Setup|Title||255|C:\\SETUP.LST"});
  }
}

// Records every profile write and passes it on to the real writer.
class RecordedWrites {
 public:
  // The replacement holds this object's address and looks up the original writer at the time of
  // each call, so the object must stay in place while it is in use. Section, key and value must
  // not be null, since each is made into a string before the call is passed on.
  RecordedWrites()
      : replaced_([this](LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
          writes_.push_back(std::string(section) + "|" + key + "|" + value);
          return replaced_.original()(section, key, value, file);
        }) {}
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  // Declared before the replacement, so it is built first and destroyed last: the callback never
  // has a dead list to append to.
  std::vector<std::string> writes_;
  platform::Replaced<&platform::WindowsServices::WritePrivateProfileStringA> replaced_;
};

TEST(MergeIniFileTest, IntoAMissingTargetCopiesTheMergeFileByteForByte) {
  TempDirectory dir;
  session::Session session;
  // The s suffix keeps the NUL inside the literal. Blanks around "=", control bytes and a header
  // cut off at the end would not survive being parsed and written again.
  const std::string merge_bytes =
      "; automaker defaults\r\n[Settings]\r\nInputDir = C:\\IN  \r\nBinary=\x01\xff\x00z\n[Open"s;
  WriteFileBytes(dir / "TRAUTOMK.APP", merge_bytes);
  ScriptedMessageBoxes boxes;
  RecordedWrites writes;
  MergeIniFile(session, dir / "TRAUTOMK.INI", dir / "TRAUTOMK.APP");
  EXPECT_EQ(ReadFileBytes(dir / "TRAUTOMK.INI"), merge_bytes);
  EXPECT_TRUE(boxes.shown().empty());
  // No profile write at all: the target came from a file copy.
  EXPECT_TRUE(writes.writes().empty());
}

TEST(MergeIniFileTest, AddsOnlyTheEntriesThatTheTargetLacks) {
  TempDirectory dir;
  session::Session session;
  std::string target = dir / "TRAUTOMK.INI";
  WriteFileBytes(target,
                 "[Settings]\r\nInputDir=C:\\IN\r\nOutputDir=\r\n[Other]\r\nKeep=1\r\n");
  // OutputDir is empty in the target and so counts as lacking, while InputDir and Keep hold values
  // and stay. Fresh=a=b splits at its first "=", giving the value a=b. The header without its "]"
  // opens no section, so the entry after it still belongs to Settings. Lines before the first
  // header, comments and lines without "=" are dropped.
  WriteFileBytes(dir / "TRAUTOMK.APP",
                 "Stray=before any section\r\n"
                 "[Settings]\r\n"
                 "InputDir=D:\\NEW\r\n"
                 "OutputDir=D:\\OUT\r\n"
                 "; Comment=1\r\n"
                 "No equals sign\r\n"
                 "Fresh=a=b\r\n"
                 "Spaced =x\r\n"
                 "[Extra\r\n"
                 "AfterBrokenHeader=yes\r\n"
                 "[Other]\r\n"
                 "Keep=2\r\n"
                 "[New]\r\n"
                 "Added=1\r\n");
  ScriptedMessageBoxes boxes;
  RecordedWrites writes;
  MergeIniFile(session, target, dir / "TRAUTOMK.APP");

  // The key with a blank before its "=" goes to the writer as it was written.
  EXPECT_EQ(writes.writes(), (std::vector<std::string>{
                                 "Settings|OutputDir|D:\\OUT",
                                 "Settings|Fresh|a=b",
                                 "Settings|Spaced |x",
                                 "Settings|AfterBrokenHeader|yes",
                                 "New|Added|1",
                             }));
  EXPECT_TRUE(boxes.shown().empty());
  // These reads see the merged file because the recorder also lets the real writer do its work.
  EXPECT_EQ(ReadIniValue(target, "Settings", "InputDir"), "C:\\IN");
  EXPECT_EQ(ReadIniValue(target, "Settings", "OutputDir"), "D:\\OUT");
  EXPECT_EQ(ReadIniValue(target, "Settings", "Fresh"), "a=b");
  EXPECT_EQ(ReadIniValue(target, "Settings", "AfterBrokenHeader"), "yes");
  EXPECT_EQ(ReadIniValue(target, "Extra", "AfterBrokenHeader"), "");
  EXPECT_EQ(ReadIniValue(target, "Other", "Keep"), "1");
  EXPECT_EQ(ReadIniValue(target, "New", "Added"), "1");
}

TEST(MergeIniFileTest, SplitsLinesAtEveryLineEndAndAcrossReadBlocks) {
  TempDirectory dir;
  session::Session session;
  // The target has to exist, or the merge file would be copied whole and no line would be split.
  WriteFileBytes(dir / "TARGET.INI", "[A]\r\n");
  // A value longer than a read block, and a last line without an ending.
  std::string long_value(5000, 'v');
  // Mixes lone LF, lone CR and CR LF, with blank lines between that must yield no entry.
  WriteFileBytes(dir / "MERGE.APP",
                 "[A]\nx=1\ry=2\r\n\r\nlong=" + long_value + "\r\n\n\rz=3");
  ScriptedMessageBoxes boxes;
  RecordedWrites writes;
  MergeIniFile(session, dir / "TARGET.INI", dir / "MERGE.APP");
  // Compares the recorded writes instead of reading back, since ReadIniValue would cut the 5000
  // characters to 254.
  EXPECT_EQ(writes.writes(),
            (std::vector<std::string>{"A|x|1", "A|y|2", "A|long|" + long_value, "A|z|3"}));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(MergeIniFileTest, AMissingMergeFileIsReportedAndChangesNothing) {
  TempDirectory dir;
  session::Session session;
  WriteFileBytes(dir / "TARGET.INI", "[A]\r\nx=1\r\n");
  ScriptedMessageBoxes boxes;
  MergeIniFile(session, dir / "TARGET.INI", dir / "MISSING.APP");
  // The same report is due when the target is missing too, and no empty target may be left behind.
  MergeIniFile(session, dir / "NEW.INI", dir / "MISSING.APP");
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const auto& box : boxes.shown()) {
    EXPECT_EQ(box.text, "Merge file does not exist");
    EXPECT_EQ(box.title, "Bug");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_TASKMODAL));
  }
  EXPECT_EQ(ReadFileBytes(dir / "TARGET.INI"), "[A]\r\nx=1\r\n");
  EXPECT_FALSE(testing_support::FileExists(dir / "NEW.INI"));
}

// An entry whose section the install log's action data could not name unmistakably is not
// written, with a warning in the log; a missing target then gets the others one by one, so
// that none comes off the record.
TEST(MergeIniFileTest, AnEntryTheLogCannotNameIsNotWritten) {
  TempDirectory dir;
  session::Session session;
  const std::string target = dir / "TARGET.INI";
  // The section's name is A", "B. Set between quotes in the action data, it would read as two
  // names, "A", "B", followed by "k".
  WriteFileBytes(dir / "MERGE.APP", "[A\", \"B]\r\nk=1\r\n[C]\r\nm=2\r\n");
  ASSERT_EQ(platform::Toolkit().EnableLogging(dir / "INSTLOG.000"), 0);
  MergeIniFile(session, target, dir / "MERGE.APP");
  ASSERT_EQ(platform::Toolkit().DisableLogging(), 0);
  EXPECT_EQ(ReadIniValue(target, "C", "m"), "2");
  // The merge file gives k the value 1, so an empty result means that the entry was not written.
  EXPECT_EQ(ReadIniValue(target, "A\", \"B", "k"), "");
  platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(dir / "INSTLOG.000"));
  // One action for two entries: the refused one leaves a warning but no action.
  ASSERT_EQ(log.actions.size(), 1u);
  EXPECT_EQ(log.actions[0].data, "\"" + target + "\", \"C\", \"m\"");
  EXPECT_EQ(log.actions[0].state, platform::LogActionState::kCommitted);
  // The kind is tested first, so the last field is looked at in warnings alone, and a warning must
  // have at least one field.
  EXPECT_TRUE(std::any_of(log.records.begin(), log.records.end(), [](const auto& record) {
    return record.kind == platform::LogRecordKind::kWarning &&
           record.fields.back().find("cannot be put on record") != std::string::npos;
  }));
}

TEST(MergeIniFileTest, AFailedCopyIsReportedAndChangesNothing) {
  TempDirectory dir;
  session::Session session;
  WriteFileBytes(dir / "MERGE.APP", "[A]\r\nx=1\r\n");
  ScriptedMessageBoxes boxes;
  // The merge file exists but the target's directory does not, so the copy itself fails, which has
  // a text and title different from those for a missing merge file.
  MergeIniFile(session, dir / "NO_SUCH_DIR\\TARGET.INI", dir / "MERGE.APP");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Cannot Merge Ini Entries");
  EXPECT_EQ(boxes.shown()[0].title, "Setup");
  EXPECT_EQ(boxes.shown()[0].flags, static_cast<UINT>(MB_OK | MB_TASKMODAL));
  EXPECT_FALSE(testing_support::FileExists(dir / "NO_SUCH_DIR\\TARGET.INI"));
  EXPECT_EQ(ReadFileBytes(dir / "MERGE.APP"), "[A]\r\nx=1\r\n");
}

}  // namespace
}  // namespace setupinfo
