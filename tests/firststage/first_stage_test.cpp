/*
 * Checks how the first stage reads its own options, builds the installer's command line and
 * decides whether a copy of a program is replaced. The option tests run tables of lines through
 * the parser and print the line with any failure. The command line test is a round trip: what
 * InstallerCommandLine writes is read back with the launch functions, so a change to the quoting
 * on one side must be matched on the other.
 */
#include "firststage/first_stage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/launch/command_line.h"

namespace firststage {
namespace {

using Mode = FirstStageOptions::Mode;

// Letter case, the sign and the order of the options make no difference, and a tab separates as a
// blank does. Quotes may open in the middle of a word: C:\"My Answers"\a.ini gives C:\My
// Answers\a.ini.
TEST(FirstStageOptions, ReadsTheUnattendedAndRecordingForms) {
  struct Case {
    const char* line;
    Mode mode;
    const char* response;
    const char* transcript;
  } cases[] = {
      {"", Mode::kAttended, "", ""},
      {"/answers C:\\a.ini", Mode::kReplay, "C:\\a.ini", ""},
      {"-ANSWERS C:\\a.ini -Transcript C:\\t.txt", Mode::kReplay, "C:\\a.ini", "C:\\t.txt"},
      {"/transcript C:\\t.txt /answers \"C:\\My Answers\\a.ini\"", Mode::kReplay,
       "C:\\My Answers\\a.ini", "C:\\t.txt"},
      {"/answers C:\\\"My Answers\"\\a.ini\t/transcript \"C:\\a b\\t.txt\"", Mode::kReplay,
       "C:\\My Answers\\a.ini", "C:\\a b\\t.txt"},
      {"  /record   answers.ini  ", Mode::kRecord, "answers.ini", ""},
      // A file of the same name as an option, but without its sign, is a file.
      {"/record record", Mode::kRecord, "record", ""},
  };
  for (const Case& c : cases) {
    std::optional<FirstStageOptions> options = ParseFirstStageOptions(c.line);
    // An assertion that ends the test, since the checks below dereference the options.
    ASSERT_TRUE(options) << c.line;
    EXPECT_EQ(options->mode, c.mode) << c.line;
    EXPECT_EQ(options->response_file, c.response) << c.line;
    EXPECT_EQ(options->transcript_file, c.transcript) << c.line;
  }
}

TEST(FirstStageOptions, RefusesEverythingElse) {
  // An option is not taken as the file of the one before it: "/answers /transcript C:\t.txt" is
  // refused rather than read as an answer file named /transcript.
  for (const char* line : {
           // unknown options and words
           "/q", "C:\\a.ini", "/answer C:\\a.ini", "/answersx C:\\a.ini", "/answers=C:\\a.ini",
           "answers C:\\a.ini", "/ C:\\a.ini", "/answers C:\\a.ini extra",
           // repeated options
           "/answers C:\\a.ini /answers C:\\b.ini", "/record C:\\a.ini -RECORD C:\\b.ini",
           "/answers C:\\a.ini /transcript C:\\t.txt /transcript C:\\u.txt",
           // options without their file
           "/answers", "/record", "/answers C:\\a.ini /transcript", "/answers \"\"",
           "/answers /transcript", "/record -ANSWERS", "/answers /transcript C:\\t.txt",
           "/record -answers C:\\a.ini", "/answers \"C:\\a b.ini",
           // options that do not go together
           "/answers C:\\a.ini /record C:\\b.ini", "/transcript C:\\t.txt",
           "/record C:\\a.ini /transcript C:\\t.txt"})
    EXPECT_FALSE(ParseFirstStageOptions(line)) << line;
}

TEST(FirstStageOptions, AnUnattendedRunIsSeenInABrokenLineToo) {
  for (const char* line : {"/answers", "-ANSWERS \"C:\\unclosed", "/record C:\\a.ini /answers"})
    EXPECT_TRUE(AsksForUnattendedRun(line)) << line;
  // Only a whole option with its sign counts: here the word is part of a path, the start of a
  // longer word, or bare.
  for (const char* line : {"", "/record C:\\answers", "/transcript /answersx", "answers"})
    EXPECT_FALSE(AsksForUnattendedRun(line)) << line;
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
    // The line starts with the installer's own path, which must go before the three values are
    // split.
    std::optional<launch::CommandLineValues> values =
        launch::SplitCommandLine(launch::SkipProgramName(line));
    ASSERT_TRUE(values) << line;
    EXPECT_EQ(values->source_directory, c.source) << line;
    EXPECT_EQ(values->temporary_log_path, c.log) << line;
    EXPECT_EQ(values->removal_program_path, c.removal) << line;
    // An empty rest shows that no piece of a path spilled over behind the third value.
    EXPECT_EQ(values->rest, "") << line;
  }
  EXPECT_EQ(InstallerArgument("A:\\"), "A:\\");
}

TEST(RemovalProgramCopy, TheNewerCopyStays) {
  // Version first, then date. The lower version has the later date, so the two rules give opposite
  // answers and the test shows which one decides.
  const FileStamp v1_new{0x0001000000000000ull, 200}, v2_old{0x0002000000000000ull, 100};
  const FileStamp none_new{std::nullopt, 200}, none_old{std::nullopt, 100};
  EXPECT_TRUE(IsReplacedBy(std::nullopt, v1_new));   // missing on the machine
  EXPECT_TRUE(IsReplacedBy(v1_new, v2_old));         // versions decide over dates
  EXPECT_FALSE(IsReplacedBy(v2_old, v1_new));
  EXPECT_FALSE(IsReplacedBy(v1_new, v1_new));        // as new: stays
  EXPECT_TRUE(IsReplacedBy(none_old, v1_new));       // one without a version: dates decide
  EXPECT_FALSE(IsReplacedBy(v1_new, none_old));
  // Equal dates, 200 and 200, do not replace: the offered copy must be strictly newer.
  EXPECT_FALSE(IsReplacedBy(none_new, none_new));
}

}  // namespace
}  // namespace firststage
