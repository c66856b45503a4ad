#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/helperlib/insthelp_loader.h"

namespace testing_support {
namespace {

using IsFile1OlderExport = LONG(WINAPI*)(LPCSTR, LPCSTR);
using GetFileExtensionExport = LONG(WINAPI*)(LPSTR);
using ModifyLogFileExport = void(WINAPI*)(LPCSTR);

std::string VersionFixture(const std::string& name) {
  return BuildOutputPath("tests/installer/fileinstall/version_fixtures/" + name + ".dll");
}

TEST(IsFile1OlderTest, ComparesTheProductVersionsPartByPart) {
  InsthelpLibrary library;
  auto is_file1_older = library.Export<IsFile1OlderExport>("IsFile1Older");
  struct Case {
    const char* first;
    const char* second;
    LONG older;
  };
  const Case cases[] = {
      {"version_1_2_3_4", "version_1_2_3_5", 1},
      {"version_1_2_3_4", "version_1_2_3_4", 0},
      {"version_1_2_3_4", "version_1_1_9_9", 0},
      {"version_1_2_3_5", "version_1_2_3_4", 0},
      {"version_10_0_0_0", "version_1_2_3_4", 0},
      // 2 against 10: numbers, not texts.
      {"version_1_2_3_4", "version_10_0_0_0", 1},
      // The file versions (1.2.3.4 and 7.0.0.0) differ, the product versions do not.
      {"version_1_2_3_4", "version_product_1_2_3_4", 0},
      {"version_product_1_2_3_4", "version_1_2_3_4", 0},
      // Without version information, or without a file, there is nothing to be older than.
      {"version_none", "version_1_2_3_4", 0},
      {"version_1_2_3_4", "version_none", 0},
      {"version_1_2_3_4", "no_such_fixture", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_file1_older(VersionFixture(c.first).c_str(), VersionFixture(c.second).c_str()),
              c.older)
        << c.first << " against " << c.second;
  }
}

TEST(GetFileExtensionTest, TheBufferBecomesTheExtensionAndNothingAfterItIsTouched) {
  InsthelpLibrary library;
  auto get_file_extension = library.Export<GetFileExtensionExport>("GetFileExtension");
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\DIR\\FILE.TXT", "TXT"},     {"C:\\DIR.OLD\\FILE", ""}, {"C:\\DIR\\FILE.", ""},
      {"C:\\DIR\\.PROFILE", "PROFILE"}, {"FILE.TAR.GZ", "GZ"},     {"", ""},
  };
  for (const auto& [path, extension] : cases) {
    // The buffer just holds the path; what lies past its zero must stay as it was.
    std::string buffer = std::string(path) + '\0' + "guard";
    EXPECT_EQ(get_file_extension(buffer.data()), static_cast<LONG>(std::strlen(extension))) << path;
    EXPECT_STREQ(buffer.c_str(), extension) << path;
    EXPECT_EQ(buffer.substr(std::strlen(path) + 1), "guard") << path;
  }
}

TEST(GetFileExtensionTest, StepsOverDoubleByteCharactersOfTheSystemCodePage) {
  if (!::IsDBCSLeadByte(0x95)) {
    GTEST_SKIP() << "the system code page " << ::GetACP() << " has no double-byte characters";
  }
  InsthelpLibrary library;
  auto get_file_extension = library.Export<GetFileExtensionExport>("GetFileExtension");
  // 0x95 0x5C is one character whose trail byte is a backslash.
  std::string buffer =
      "C:\\A.B\x95\x5C"
      "C";
  EXPECT_EQ(get_file_extension(buffer.data()), 4);
  EXPECT_EQ(std::string(buffer.c_str()),
            "B\x95\x5C"
            "C");
}

// Line n of a log reads "line n"; line marked_line reads marked instead.
std::string Lines(int first, int last, const std::string& marked = "", int marked_line = 0) {
  std::string text;
  for (int n = first; n <= last; ++n)
    text += (n == marked_line ? marked : "line " + std::to_string(n)) + "\r\n";
  return text;
}

class ModifyLogFileTest : public ::testing::Test {
 protected:
  // A log whose line 5 starts the printer driver's entry, and what it becomes.
  const std::string old_log_ = Lines(1, 40, "copied C:\\WINNT\\SYSTEM32\\trmaker.dll", 5);
  const std::string new_log_ = Lines(1, 4) + Lines(17, 40);
  TempDirectory directory_;
  const std::string log_path_ = directory_ / "PRINTER.LOG";
  const std::string replacement_path_ = directory_ / "NewLogFile.LOG";
  InsthelpLibrary library_;
  ModifyLogFileExport modify_log_file_ = library_.Export<ModifyLogFileExport>("ModifyLogFile");
};

TEST_F(ModifyLogFileTest, TakesOutTheEntriesAndLeavesNoFileBehind) {
  WriteFileBytes(log_path_, old_log_);
  modify_log_file_(log_path_.c_str());
  EXPECT_EQ(ReadFileBytes(log_path_), new_log_);
  EXPECT_FALSE(FileExists(replacement_path_));
}

TEST_F(ModifyLogFileTest, LeavesALogWithoutEntriesAndAMissingLogAlone) {
  const std::string capitals = Lines(1, 20, "copied TRMAKER.DLL", 5) + "last line";
  WriteFileBytes(log_path_, capitals);
  modify_log_file_(log_path_.c_str());
  EXPECT_EQ(ReadFileBytes(log_path_), capitals);
  modify_log_file_((directory_ / "MISSING.LOG").c_str());
  EXPECT_FALSE(FileExists(directory_ / "MISSING.LOG"));
  EXPECT_FALSE(FileExists(replacement_path_));
}

// The call killed, or its disk filled, at each point between its steps: the log afterwards is
// the old one or the new one, whole, and the next call finishes the job.
TEST_F(ModifyLogFileTest, AKillOrAFullDiskAtAnyStepLeavesOneWholeLog) {
  struct Case {
    const char* function;
    int call;
    const char* when;
    DWORD exit_code;
    bool replaced;
  };
  // The library's first CreateFileA and CloseHandle are those of the log being read.
  const Case cases[] = {
      {"CreateFileA", 2, "after", 99, false},  // the new file made, empty
      {"WriteFile", 1, "after", 99, false},    // written, not yet flushed
      {"FlushFileBuffers", 1, "after", 99, false},
      {"CloseHandle", 2, "after", 99, false},  // closed, not yet renamed
      {"MoveFileExA", 1, "after", 99, true},
      {"WriteFile", 1, "fail", 0, false},  // the disk full
      {"FlushFileBuffers", 1, "fail", 0, false},
      {"MoveFileExA", 1, "fail", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.call) + " " + c.when);
    WriteFileBytes(log_path_, old_log_);
    const std::string output = directory_ / "output.txt";
    const std::string command = "\"" + BuildOutputPath("tests/helperlib/modify_log_killed.exe") +
                                "\" \"" + BuildOutputPath("bin/insthelp.dll") + "\" \"" +
                                log_path_ + "\" " + c.function + " " + std::to_string(c.call) +
                                " " + c.when;
    FinishedProgram run = WaitForEnd(StartWithOutput(command, output), output);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_EQ(ReadFileBytes(log_path_), c.replaced ? new_log_ : old_log_);
    // A failed step cleans up after itself; a killed one may leave its new file, which the
    // next call writes over.
    if (c.exit_code == 0) {
      EXPECT_FALSE(FileExists(replacement_path_));
    }
    modify_log_file_(log_path_.c_str());
    EXPECT_EQ(ReadFileBytes(log_path_), new_log_);
    EXPECT_FALSE(FileExists(replacement_path_));
  }
}

}  // namespace
}  // namespace testing_support
