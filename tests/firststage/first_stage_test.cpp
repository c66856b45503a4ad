#include "firststage/first_stage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/driver/command_line.h"

namespace firststage {
namespace {

using Mode = FirstStageOptions::Mode;

TEST(FirstStageOptions, ReadsTheUnattendedAndRecordingForms) {
  struct Case {
    const char* line;
    Mode mode;
    const char* response;
    const char* transcript;
  } cases[] = {
      {"", Mode::kAttended, "", ""},
      {"/s /f1C:\\a.ini", Mode::kReplay, "C:\\a.ini", ""},
      {"-S -F1C:\\a.ini -f2C:\\t.txt", Mode::kReplay, "C:\\a.ini", "C:\\t.txt"},
      {"/f2C:\\t.txt /f1\"C:\\My Answers\\a.ini\" /s", Mode::kReplay, "C:\\My Answers\\a.ini", "C:\\t.txt"},
      {"  /r   /f1answers.ini  ", Mode::kRecord, "answers.ini", ""},
  };
  for (const Case& c : cases) {
    std::optional<FirstStageOptions> options = ParseFirstStageOptions(c.line);
    ASSERT_TRUE(options) << c.line;
    EXPECT_EQ(options->mode, c.mode) << c.line;
    EXPECT_EQ(options->response_file, c.response) << c.line;
    EXPECT_EQ(options->transcript_file, c.transcript) << c.line;
  }
}

TEST(FirstStageOptions, RefusesEverythingElse) {
  for (const char* line : {"/s", "/r", "/f1C:\\a.ini", "/s /r /f1C:\\a.ini", "/s /s /f1C:\\a.ini",
                           "/s /f1C:\\a.ini /f1C:\\b.ini", "/r /f1C:\\a.ini /f2C:\\t.txt", "/s /f1",
                           "/s /f1\"C:\\a b.ini", "/q", "/s /f1C:\\a.ini extra", "/sx /f1C:\\a.ini"})
    EXPECT_FALSE(ParseFirstStageOptions(line)) << line;
}

TEST(FirstStageOptions, AnUnattendedRunIsSeenInABrokenLineToo) {
  EXPECT_TRUE(AsksForUnattendedRun("/s"));
  EXPECT_TRUE(AsksForUnattendedRun("-S /f1\"C:\\unclosed"));
  EXPECT_FALSE(AsksForUnattendedRun("/r /f1C:\\s\\a.ini"));
}

// The installer splits its line at blanks, dashes, slashes and quotes: whatever the paths
// hold, it must get back exactly the three values.
TEST(InstallerCommandLine, TheInstallerReadsBackTheThreeValues) {
  struct Case {
    const char* source;
    const char* log;
    const char* removal;
  } cases[] = {
      {"A:\\", "C:\\TEMP\\INSTLOG.000", "C:\\WINNT\\instremove.exe"},
      {"D:\\Setup Disk-1\\", "C:\\Documents and Settings\\Temp\\INSTLOG.001", "C:\\WIN NT\\instremove.exe"},
      {"\\\\server\\share\\quill-4\\", "C:\\TEMP\\INSTLOG.000", "C:\\WINNT/instremove.exe"},
  };
  for (const Case& c : cases) {
    std::string line = InstallerCommandLine("C:\\TEMP\\INSTMAIN.000\\instmain.exe", c.source, c.log, c.removal);
    std::optional<driver::CommandLineValues> values =
        driver::SplitCommandLine(driver::SkipProgramName(line));
    ASSERT_TRUE(values) << line;
    EXPECT_EQ(values->source_directory, c.source) << line;
    EXPECT_EQ(values->temporary_log_path, c.log) << line;
    EXPECT_EQ(values->removal_program_path, c.removal) << line;
    EXPECT_EQ(values->rest, "") << line;
  }
  EXPECT_EQ(InstallerArgument("A:\\"), "A:\\");
}

TEST(RemovalProgramCopy, TheNewerCopyStays) {
  const FileStamp v1_new{0x0001000000000000ull, 200}, v2_old{0x0002000000000000ull, 100};
  const FileStamp none_new{std::nullopt, 200}, none_old{std::nullopt, 100};
  EXPECT_TRUE(IsReplacedBy(std::nullopt, v1_new));   // missing on the machine
  EXPECT_TRUE(IsReplacedBy(v1_new, v2_old));         // versions decide over dates
  EXPECT_FALSE(IsReplacedBy(v2_old, v1_new));
  EXPECT_FALSE(IsReplacedBy(v1_new, v1_new));        // as new: stays
  EXPECT_TRUE(IsReplacedBy(none_old, v1_new));       // one without a version: dates decide
  EXPECT_FALSE(IsReplacedBy(v1_new, none_old));
  EXPECT_FALSE(IsReplacedBy(none_new, none_new));
}

}  // namespace
}  // namespace firststage
