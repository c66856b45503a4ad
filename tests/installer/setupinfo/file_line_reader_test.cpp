// Reading the file lines of a real setup information file: section walks, split files kept
// track of across lines, and the invalid-line box that ends the installation.

#include "installer/setupinfo/file_line_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace setupinfo {
namespace {

using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

// A test writes its setup list before it walks a section. The reader takes the list's path, the
// destination and the split-file name from the one Setup object, so that name carries over from
// line to line within a test.
class FileLineReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_.setup_info.setup_info_path = windows_ / "SETUP.LST";
    setup_.setup_info.destination_directory = destination_.path();
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
  }

  // The text passed in follows the title directly, so it must open with a section header of its
  // own; otherwise its lines would count as entries of [Setup].
  void WriteSetupList(const std::string& sections) {
    testing_support::WriteFileBytes(setup_.setup_info.setup_info_path,
                                    "[Setup]\r\nTitle=Quillora Rirovoz\r\n" + sections);
  }

  // Walks the section as the disk-space and copy steps do: n = 1, 2, ... until no line.
  std::vector<FileRecord> Walk(const std::string& section) {
    std::vector<FileRecord> records;
    // One record serves the whole walk, so a field that a line leaves out still holds the previous
    // line's value when the copy is stored.
    FileRecord record;
    for (int n = 1;
         ReadFileLine(setup_.session, setup_.setup_info, setup_.registry, section, n, record); ++n)
      records.push_back(record);
    return records;
  }

  // The exit code with which reading the section ended the installation.
  std::optional<UINT> WalkUntilTheEnd(const std::string& section) {
    testing_support::ProgramEndCatcher end;
    try {
      Walk(section);
    } catch (const ProgramEnded& ended) {
      // The end of the program arrives as an exception carrying the exit code. A walk that
      // finishes gives no value, which compares unequal to any expected code.
      return ended.exit_code;
    }
    return std::nullopt;
  }

  testing_support::TempDirectory windows_;
  testing_support::TempDirectory destination_;
  ::Setup setup_;
};

TEST_F(FileLineReaderTest, WalksASectionUpToItsFirstMissingNumber) {
  // File3 is missing, so the walk stops after two records and File4 is not reached. [Full] begins
  // at File2, so its walk stops at n = 1.
  WriteSetupList(
      "[Files]\r\n"
      "File1=1,,README.TXT,README.TXT,$(AppPath),,,1/1/97,120,1.0.0.0\r\n"
      "File2=2,,\"HELP,1.HLP\",HELP.HLP,$(AppPath)Help,,$(Shared),7/15/96 12:00:00,4096\r\n"
      "File4=1,,LATE.TXT,LATE.TXT,$(AppPath),,,1/1/97,1\r\n"
      "[Full]\r\n"
      "File2=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1\r\n");
  ScriptedMessageBoxes boxes;
  // The list has [Files]; the lower-case name shows that the section is found whatever its case.
  std::vector<FileRecord> records = Walk("files");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].source_name, "README.TXT");
  EXPECT_EQ(records[0].destination_directory, destination_.path());
  EXPECT_EQ(records[0].date, (LineDate{1997, 1, 1}));
  EXPECT_EQ(records[0].size, 120);
  EXPECT_EQ(records[0].version.major, 1);
  EXPECT_EQ(records[1].source_disk, 2);
  EXPECT_EQ(records[1].source_name, "HELP,1.HLP");
  EXPECT_EQ(records[1].destination_directory, destination_ / "Help\\");
  EXPECT_TRUE(records[1].shared);
  // The blank in "96 12:00:00" is skipped and reading stops at the colon, so the year becomes
  // 9612, not 1996.
  EXPECT_EQ(records[1].date, (LineDate{9612, 7, 15}));
  EXPECT_TRUE(setupinfo::HasNoVersion(records[1].version));
  // A section without File1, and a section that is not there, are empty.
  EXPECT_TRUE(Walk("Full").empty());
  EXPECT_TRUE(Walk("RivuVur").empty());
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FileLineReaderTest, KeepsTrackOfASplitFileAcrossLines) {
  WriteSetupList(
      "[Files]\r\n"
      "File1=1,split,BIG.1,BIG.DAT,$(AppPath),,,7/15/96,300000,2.0\r\n"
      "File2=2,split,BIG.2,BIG.DAT\r\n"
      "File3=3,,BIG.3,BIG.DAT\r\n"
      "File4=3,,NEXT.TXT,NEXT.TXT,$(AppPath),,,7/15/96,1\r\n");
  std::vector<FileRecord> records = Walk("Files");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].destination_directory, destination_.path());
  // A continuation line has four fields and no directory; an empty text replaces the first piece's
  // directory.
  EXPECT_EQ(records[1].destination_directory, "");
  EXPECT_EQ(records[2].destination_directory, "");
  EXPECT_FALSE(records[2].split);
  EXPECT_EQ(records[2].size, 300000);  // the first piece's, kept
  // The empty split field of File3 marks the last piece and clears the name. If it stayed, File4,
  // which has a directory, would be refused as starting a new file too early.
  EXPECT_EQ(setup_.setup_info.split_file_name, "");
}

// The check of a directory asks its drive: within one walk the same directory is checked once.
// Walking the section again, or going on in another section at the next number, checks afresh.
TEST_F(FileLineReaderTest, ADirectoryIsCheckedOnceInAWalk) {
  WriteSetupList(
      "[Files]\r\n"
      "File1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1\r\n"
      "File2=1,,B.TXT,B.TXT,$(AppPath),,,1/1/97,1\r\n"
      "File3=1,,C.TXT,C.TXT,$(AppPath),,,1/1/97,1\r\n"
      "[More]\r\n"
      "File4=1,,D.TXT,D.TXT,$(AppPath),,,1/1/97,1\r\n");
  int checks = 0;
  platform::Replaced<&platform::WindowsServices::OpenFile> parse(
      [&](LPCSTR path, LPOFSTRUCT info, UINT style) {
        if (style == OF_PARSE) ++checks;
        return parse.original()(path, info, style);
      });
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Walk("Files").size(), 3u);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(Walk("Files").size(), 3u);
  EXPECT_EQ(checks, 2);
  FileRecord record;
  ASSERT_TRUE(ReadFileLine(setup_.session, setup_.setup_info, setup_.registry, "More", 4, record));
  EXPECT_EQ(record.destination_directory, destination_.path());
  EXPECT_EQ(checks, 3);
  EXPECT_TRUE(boxes.shown().empty());
}

struct InvalidCase {
  std::string value;  // as written after "File2="
  std::string shown;  // the line as the box shows it
};

TEST_F(FileLineReaderTest, AnInvalidLineIsShownWithFileAndSectionAndEndsTheInstallation) {
  // A value past 254 characters is cut by the reader; here the cut loses the date field.
  std::string long_register(240, 'R');
  // The part before the register text takes 26 characters, so the cut at 254 leaves 228 of the 240
  // letters and no comma after them.
  std::string long_line = "1,,A.TXT,A.TXT,$(AppPath)," + long_register + ",,1/1/97,120";
  for (const InvalidCase& c : std::vector<InvalidCase>{
           {"0,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1", "0,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1"},
           {"1,,A.TXT,A.TXT,$(AppPath),,yes,1/1/97,1   ", "1,,A.TXT,A.TXT,$(AppPath),,yes,1/1/97,1"},
           {"2,split,BIG.2,BIG.DAT", "2,split,BIG.2,BIG.DAT"},
           {"1,,\\\\srv\\A.TXT,A.TXT,$(AppPath),,,1/1/97,1", "1,,\\\\srv\\A.TXT,A.TXT,$(AppPath),,,1/1/97,1"},
           {long_line, long_line.substr(0, 254)},
       }) {
    // File1 is valid, so the walk stores one record first and the box must name the second line.
    WriteSetupList("[RivuVur]\r\nFile1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1\r\nFile2=" + c.value +
                   "\r\n");
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(WalkUntilTheEnd("RivuVur"), 5u) << c.value;
    // Both boxes are read by index below, so the test must stop here if one is absent.
    ASSERT_GE(boxes.shown().size(), 2u) << c.value;
    EXPECT_EQ(boxes.shown()[0].text, setup_.setup_info.setup_info_path +
                                         "\n\nInvalid line in setup information file!\n\n"
                                         "Section:  RivuVur\n" +
                                         c.shown);
    EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz Setup");
    // The mask keeps the button, icon and default-button bits and drops the modality bits above
    // them.
    EXPECT_EQ(boxes.shown()[0].flags & 0xFFF, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(boxes.shown()[1].text, "Quillora Rirovoz Setup was not completed successfully.");
  }
}

TEST_F(FileLineReaderTest, ANumberTooLargeForItsFieldIsARunTimeFailure) {
  // 40000 is past 32767, the largest disk number. This error goes to the caller as an exception
  // instead of through the invalid-line box.
  WriteSetupList("[Files]\r\nFile1=40000,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1\r\n");
  ScriptedMessageBoxes boxes;
  FileRecord record;
  EXPECT_THROW(ReadFileLine(setup_.session, setup_.setup_info, setup_.registry, "Files", 1, record),
               platform::SetupError);
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace setupinfo
