/*
 * Checks the path helpers partly on real files, directories and drives, and partly with single
 * system or toolkit calls replaced. A platform::Replaced object puts a lambda in the place of one
 * call, which lets a test see the arguments passed and choose the answer, including answers that a
 * real system seldom gives. The tests on real drives rely on the letters that the test program
 * asks for and check first that drive H: is there. Failed conversions between short and long names
 * go through ExpectFileNotFound, which wants an exception and not an empty result.
 */
#include "installer/text/path_files.h"

// Before the toolkit's header, as everywhere: windows.h makes GetLongPathName a macro.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/text/path_text.h"
#include "tests/support/test_support.h"

namespace text {
namespace {

using testing_support::ExtraDriveRoot;
using testing_support::ReadFileBytes;
using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

// The drives that this test program asks for (DRIVES in CMakeLists.txt).
constexpr int kDriveC = 2, kDriveE = 4, kDriveF = 5, kDriveG = 6, kDriveH = 7, kDriveQ = 16;

TEST(DriveTypeOfTest, AnswersTheTypeOfEachKindOfDrive) {
  // Stops early with a clear message if the drives were not set up; otherwise every row below
  // would fail for the same reason.
  ASSERT_TRUE(ExtraDriveRoot('h')) << "the test program asks for drives E: to H:";
  struct Case {
    int drive;
    unsigned type;
  };
  // Drive numbers count from 0 for A:, so 25 is Z: and both 26 and -1 lie outside the letters.
  for (const Case& c : std::vector<Case>{
           {kDriveC, DRIVE_FIXED},
           {kDriveE, DRIVE_REMOVABLE},
           {kDriveF, DRIVE_CDROM},
           {kDriveG, DRIVE_REMOTE},
           {kDriveH, DRIVE_FIXED},
           // No drive behind the letter, or no letter at all.
           {kDriveQ, DRIVE_NO_ROOT_DIR},
           {26, DRIVE_NO_ROOT_DIR},
           {-1, DRIVE_NO_ROOT_DIR},
       })
    EXPECT_EQ(DriveTypeOf(c.drive), c.type) << "drive number " << c.drive;
}

TEST(DriveTypeOfTest, AsksForTheRootOfTheLetterAndPassesTheCodeOn) {
  std::vector<std::string> roots;
  platform::Replaced<&platform::WindowsServices::GetDriveTypeA> drive_type([&](LPCSTR root) {
    roots.push_back(root);
    // None of the real drives is a RAM disk, so this code can only have come from the replaced
    // call.
    return UINT{DRIVE_RAMDISK};
  });
  EXPECT_EQ(DriveTypeOf(0), static_cast<unsigned>(DRIVE_RAMDISK));
  EXPECT_EQ(DriveTypeOf(1), static_cast<unsigned>(DRIVE_RAMDISK));
  EXPECT_EQ(DriveTypeOf(25), static_cast<unsigned>(DRIVE_RAMDISK));
  // The call gets the root with its backslash, one for each question and in the order asked.
  EXPECT_EQ(roots, (std::vector<std::string>{"A:\\", "B:\\", "Z:\\"}));
}

TEST(IsExistingDirectoryTest, DirectoriesDriveRootsAndOtherPaths) {
  TempDirectory dir;
  WriteFileBytes(dir / "FILE.TXT", "x");
  std::string without_separator = dir.path().substr(0, dir.path().size() - 1);
  EXPECT_TRUE(IsExistingDirectory(dir.path()));
  EXPECT_TRUE(IsExistingDirectory(without_separator));
  // Blanks at the end of the path do not hide the directory.
  EXPECT_TRUE(IsExistingDirectory(without_separator + "  "));
  EXPECT_FALSE(IsExistingDirectory(dir / "MISSING"));
  EXPECT_FALSE(IsExistingDirectory(dir / "FILE.TXT"));
  EXPECT_FALSE(IsExistingDirectory("Q:\\"));
}

// The existence of a directory is judged by finding something, and the root of an empty drive has
// no entry to find. Callers therefore cannot take false for a drive root to mean that the drive is
// missing.
TEST(IsExistingDirectoryTest, ADriveRootWithoutEntriesAnswersFalse) {
  std::optional<std::string> root = ExtraDriveRoot('h');
  ASSERT_TRUE(root) << "the test program asks for drive H:";
  EXPECT_FALSE(IsExistingDirectory(*root));
  EXPECT_FALSE(IsExistingDirectory("H:"));
  // Once it holds an entry the root is found, as any other directory.
  WriteFileBytes(*root + "README.TXT", "x");
  EXPECT_TRUE(IsExistingDirectory(*root));
  EXPECT_TRUE(IsExistingDirectory("C:\\"));
}

TEST(IsExistingFileTest, OnlyFilesThatCanBeOpenedForReading) {
  TempDirectory dir;
  WriteFileBytes(dir / "FILE.TXT", "x");
  WriteFileBytes(dir / "LOCKED.TXT", "x");
  // Share mode 0 keeps every other open of this file from succeeding while the handle lives. The
  // handle is held to the end of the test, so LOCKED.TXT exists but cannot be read.
  platform::UniqueFile lock(::CreateFileA((dir / "LOCKED.TXT").c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);
  std::string without_separator = dir.path().substr(0, dir.path().size() - 1);

  EXPECT_TRUE(IsExistingFile(dir / "FILE.TXT"));
  EXPECT_TRUE(IsExistingFile(dir / "FILE.TXT\\"));  // one trailing backslash is dropped
  // Existing is not enough here: directories, the locked file and the NUL device all answer false,
  // as does an empty path.
  for (const std::string& path : {dir.path(), without_separator, dir / "MISSING.TXT",
                                  dir / "LOCKED.TXT", std::string("NUL"), std::string("")})
    EXPECT_FALSE(IsExistingFile(path)) << '"' << path << '"';
}

TEST(ShortPathOfTest, GivesTheShortFormOfALongName) {
  TempDirectory dir;
  std::string long_path = dir / "a long file name.text";
  WriteFileBytes(long_path, "short and long");
  std::string short_path = ShortPathOf(long_path);
  std::string short_name = FileNamePart(short_path);
  EXPECT_NE(short_name, "a long file name.text");
  EXPECT_EQ(short_name.find(' '), std::string::npos) << short_path;
  // A short name has at most 8 characters, a dot and 3 more, which makes 12.
  EXPECT_LE(short_name.size(), 12u) << short_path;
  // Reading the content through the short path proves that it names the same file.
  EXPECT_EQ(ReadFileBytes(short_path), "short and long") << short_path;
}

// The conversion is passed as a function so that it runs inside the try block. Returning at all is
// a failure, whatever the answer, and the error's description has to name the path that was not
// found.
void ExpectFileNotFound(const std::function<std::string()>& conversion, const std::string& path) {
  try {
    std::string answer = conversion();
    ADD_FAILURE() << "answered \"" << answer << "\" for " << path;
  } catch (const platform::SetupError& error) {
    EXPECT_EQ(error.number(), platform::kErrorFileNotFound);
    EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
  }
}

TEST(ShortPathOfTest, FailsWithFileNotFound) {
  TempDirectory dir;
  std::string missing = dir / "missing file.text";
  ExpectFileNotFound([&] { return ShortPathOf(missing); }, missing);
  // An answer that the buffer cannot have held is a failure too.
  platform::Replaced<&platform::WindowsServices::GetShortPathNameA> too_long(
      [](LPCSTR, LPSTR, DWORD) { return DWORD{301}; });
  // 301 is not zero, so checking for zero alone would take this answer as success and use a buffer
  // that was never filled.
  ExpectFileNotFound([&] { return ShortPathOf("C:\\deep"); }, "C:\\deep");
}

TEST(LongPathOfTest, TakesTheToolkitsAnswerUpToItsNul) {
  std::vector<long> sizes;
  platform::Replaced<&platform::SetupToolkit::GetLongPathName> long_path(
      [&](const std::string& path, char* buffer, long size) {
        sizes.push_back(size);
        // 21 counts the 16 characters of the path, the NUL and "junk". The explicit length is what
        // carries the text past the NUL into the buffer.
        std::string answer = path == "C:\\PROGRA~1" ? std::string("C:\\Program Files\0junk", 21)
                                                    : std::string("C:\\Other");
        std::copy(answer.begin(), answer.end(), buffer);
        // The same 16 comes back for "C:\Other", which has only 8 characters, so the result has to
        // be cut at the NUL and not at this count. The lambda writes no NUL after that second
        // answer, so LongPathOf must pass a buffer that already holds zeros.
        return 16L;
      });
  EXPECT_EQ(LongPathOf("C:\\PROGRA~1"), "C:\\Program Files");
  EXPECT_EQ(LongPathOf("C:\\OTHER"), "C:\\Other");
  EXPECT_EQ(sizes, (std::vector<long>{300, 300}));
}

TEST(LongPathOfTest, AZeroAnswerFailsWithFileNotFound) {
  platform::Replaced<&platform::SetupToolkit::GetLongPathName> long_path(
      [](const std::string&, char*, long) { return 0L; });
  ExpectFileNotFound([] { return LongPathOf("C:\\MISSING~1"); }, "C:\\MISSING~1");
}

TEST(HasNewShellTest, Windows95OrNtWithTheNewShell) {
  struct Case {
    long platform_bits;
    long nt_with_shell;
    bool expected;
  };
  // Platform value 2 is enough by itself, whatever the shell call says. Value 1 also needs a
  // nonzero answer from the shell call, and -1 counts as much as 1.
  for (const Case& c : std::vector<Case>{
           {2, 0, true},
           {2, 1, true},
           {1, 0, false},
           {1, 1, true},
           {1, -1, true},
           {0, 0, false},
       }) {
    // Both replacements last for one round of the loop, as the lambdas refer to that round's case.
    platform::Replaced<&platform::SetupToolkit::GetWinPlatform> platform_bits(
        [&] { return c.platform_bits; });
    platform::Replaced<&platform::SetupToolkit::fNTWithShell> nt_with_shell(
        [&] { return c.nt_with_shell; });
    EXPECT_EQ(HasNewShell(), c.expected) << c.platform_bits << "/" << c.nt_with_shell;
  }
}

std::string CurrentDirectoryOfProcess() {
  char buffer[MAX_PATH + 1] = {};
  ::GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

TEST(ParentDirectoryTest, ABareNameIsInTheCurrentDirectory) {
  TempDirectory dir;
  // The current directory belongs to the whole process. It is saved here and put back before the
  // checks, so that later tests and the removal of the scratch directory are not affected.
  std::string saved = CurrentDirectoryOfProcess();
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().c_str()));
  std::string in_scratch = ParentDirectory("DOC.TXT");
  ASSERT_TRUE(::SetCurrentDirectoryA("C:\\"));
  std::string at_root = ParentDirectory("DOC.TXT");
  std::string with_directory = ParentDirectory("D:\\APPS\\DOC.TXT");
  ::SetCurrentDirectoryA(saved.c_str());

  // Letter case is ignored, since the system may report the directory in another case than it was
  // given. The expected text loses its last character because the answer has no closing backslash.
  EXPECT_STRCASEEQ(in_scratch.c_str(), dir.path().substr(0, dir.path().size() - 1).c_str());
  // A drive root loses its backslash too, so the answer is "C:" and not "C:\".
  EXPECT_EQ(at_root, "C:");
  EXPECT_EQ(with_directory, "D:\\APPS");
}

}  // namespace
}  // namespace text
