/*
 * Exercises toolkit calls whose answers depend on the running system, comparing them with the
 * Win32 API, with files the tests write, or with fixed expectations. The drive figures are asked
 * for without naming a drive, so those tests first make the drive's root current for their scope.
 * The path tests build a tree with long names, get its short names from the system and feed them
 * to the toolkit, mostly through a helper that also checks length and padding. Missing
 * surroundings show up as a failed assertion, a skip or an exception, depending on the test.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/setup_toolkit.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::ExtraDriveRoot;
using testing_support::TempDirectory;

// The answers expected for one value of WINTEST_WINVER. Both NT rows have platform bits 1, so only
// the shell flag tells nt40 from nt351.
struct PlatformCase {
  std::string winver;
  long platform_bits;
  bool nt_with_shell;
};

TEST(PlatformTest, BitsAndShellFollowTheWindowsVersion) {
  const PlatformCase cases[] = {{"nt40", 1, true}, {"nt351", 1, false}, {"win95", 2, false}};
  const char* winver = std::getenv("WINTEST_WINVER");
  ASSERT_NE(winver, nullptr) << "run the test through ctest";
  for (const auto& expected : cases) {
    // A process sees one Windows version, so just the matching row is checked. The return below
    // skips FAIL, which makes a version without a row fail instead of passing unchecked.
    if (expected.winver != winver) continue;
    EXPECT_EQ(Toolkit().GetWinPlatform(), expected.platform_bits);
    EXPECT_EQ(Toolkit().fNTWithShell() != 0, expected.nt_with_shell);
    return;
  }
  FAIL() << "no expectation for " << winver;
}

// Makes a directory current for the scope.
class CurrentDirectoryScope {
 public:
  // The current directory belongs to the whole process, so the old one is saved before the change.
  // A failed change does not throw; callers have to test changed() before relying on it.
  explicit CurrentDirectoryScope(const std::string& directory) {
    char saved[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof saved, saved);
    saved_ = saved;
    changed_ = SetCurrentDirectoryA(directory.c_str()) != 0;
  }
  // Runs on an early return from a failed ASSERT too, so later tests do not start in this
  // directory. It also frees a scratch directory for deletion, as Windows does not remove one that
  // is current.
  ~CurrentDirectoryScope() { SetCurrentDirectoryA(saved_.c_str()); }
  bool changed() const { return changed_; }

 private:
  std::string saved_;
  bool changed_;
};

TEST(CurrentDriveTest, FiguresOfAFullDiskFollowWhatIsWrittenToIt) {
  std::string reason = testing_support::FullDiskSkipReason();
  if (!reason.empty()) GTEST_SKIP() << reason;
  auto root = ExtraDriveRoot('f');
  ASSERT_TRUE(root);
  CurrentDirectoryScope current(*root);
  ASSERT_TRUE(current.changed());

  // A nonzero error is planted first, so the ERROR_SUCCESS expected below cannot be a leftover and
  // must come from the calls in between.
  SetLastError(ERROR_INVALID_FUNCTION);
  long unit = Toolkit().AllocUnit();
  long free_before = Toolkit().DISKSPACEFREE();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Has to stop the test, not just report, because the unit is a divisor below.
  ASSERT_GT(unit, 0);
  EXPECT_GT(free_before, 0);
  EXPECT_LE(free_before, 512 * 1024);  // the drive is a 512 KiB tmpfs
  EXPECT_EQ(free_before % unit, 0);

  // The disk gives whole allocation units: 100000 bytes take five units of 4096 bytes.
  const long written = 100000;
  testing_support::WriteFileBytes(*root + "fill.bin", std::string(written, 'x'));
  // Rounds up to whole units: with a unit of 4096, (100000 + 4095) / 4096 is 25, so 102400 bytes
  // are used.
  long used = (written + unit - 1) / unit * unit;
  EXPECT_EQ(free_before - Toolkit().DISKSPACEFREE(), used);
}

// E: is an empty 3 GiB drive of its own where a tmpfs can be mounted, else a directory of the
// shared disk, which may have less.
TEST(CurrentDriveTest, FreeSpaceOfALargeDriveIsCappedAtTheLargestSignedValue) {
  auto root = ExtraDriveRoot('e');
  ASSERT_TRUE(root);
  ULARGE_INTEGER available{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExA(root->c_str(), &available, &total, &free));
  // The cap only shows when more than LONG_MAX bytes, 2147483647, are free; with less, the test
  // would prove nothing.
  if (free.QuadPart <= static_cast<ULONGLONG>(LONG_MAX))
    GTEST_SKIP() << "drive E: has no more than 2 GiB free here";
  // The figures as the system gives them to old callers: Windows NT the real ones, beyond
  // 2 GiB here; Windows 95 already cut down to fit.
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA(root->c_str(), &sectors_per_cluster, &bytes_per_sector,
                                &free_clusters, &clusters));
  // Widened before multiplying, since the byte count built from it on the next line can exceed 32
  // bits on a large drive.
  const ULONGLONG unit = static_cast<ULONGLONG>(sectors_per_cluster) * bytes_per_sector;
  const ULONGLONG reported = unit * free_clusters;

  CurrentDirectoryScope current(*root);
  ASSERT_TRUE(current.changed());
  // The minimum covers both kinds of system: a reported 3221225472 bytes is expected as
  // 2147483647, while a figure already cut down is expected unchanged.
  EXPECT_EQ(Toolkit().DISKSPACEFREE(),
            static_cast<long>(std::min<ULONGLONG>(reported, static_cast<ULONGLONG>(LONG_MAX))));
  EXPECT_EQ(Toolkit().AllocUnit(), static_cast<long>(unit));
}

// The path must exist. GetShortPathNameA answers 0 on failure and the size it needs when the
// buffer is too small, so both are turned into an exception.
std::string ShortPathOf(const std::string& path) {
  char buffer[300] = {};
  DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) throw std::runtime_error("no short path of " + path);
  return buffer;
}

std::string LastComponent(const std::string& path) {
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string
  // comes back. A path ending in a backslash gives an empty string.
  return path.substr(path.find_last_of('\\') + 1);
}

::testing::AssertionResult SameIgnoringCase(const std::string& actual,
                                            const std::string& expected) {
  if (lstrcmpiA(actual.c_str(), expected.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << actual << "\" is not \"" << expected << "\"";
}

// The answer of GetLongPathName with a 300-byte buffer, checked for its length and padding;
// nothing when it answered 0.
std::optional<std::string> LongPathOf(const std::string& path) {
  // Filled with 'x' so that a byte the call leaves alone is not mistaken for NUL padding by the
  // loop below.
  std::vector<char> buffer(300, 'x');
  long length = Toolkit().GetLongPathName(path, buffer.data(), 300);
  if (length == 0) return std::nullopt;
  std::string text(buffer.data());
  EXPECT_EQ(length, static_cast<long>(text.size())) << path;
  for (size_t i = text.size(); i < buffer.size(); ++i)
    if (buffer[i] != '\0') {
      ADD_FAILURE() << "byte " << i << " is not NUL padding, for " << path;
      break;
    }
  return text;
}

// A scratch tree "Long Directory Name\Another Long File.text", whose short names Wine makes.
class LongPathTest : public ::testing::Test {
 protected:
  // The order matters: the system can only tell the short names of files and directories that
  // already exist.
  void SetUp() override {
    long_directory_ = temp_ / "Long Directory Name";
    ASSERT_TRUE(CreateDirectoryA(long_directory_.c_str(), nullptr));
    long_file_ = long_directory_ + "\\Another Long File.text";
    testing_support::WriteFileBytes(long_file_, "x");
    short_file_ = ShortPathOf(long_file_);
    short_directory_ = ShortPathOf(long_directory_);
    // If the system made no separate short names, the tests would hand in long names and pass
    // without any conversion, so this stops them.
    ASSERT_NE(LastComponent(short_file_), "Another Long File.text");
    ASSERT_NE(LastComponent(short_directory_), "Long Directory Name");
  }

  TempDirectory temp_;
  std::string long_directory_, long_file_, short_directory_, short_file_;
};

TEST_F(LongPathTest, ReplacesEachComponentByItsLongName) {
  struct Case {
    std::string path;
    std::string long_path;
  };
  std::string short_directory_name = LastComponent(short_directory_);
  std::string short_file_name = LastComponent(short_file_);
  // A trailing backslash and the "." and ".." parts must survive as typed. The last path leaves
  // the directory through ".." and enters it again, so its short name has to be lengthened in both
  // places.
  const Case cases[] = {
      {short_file_, long_file_},
      {short_directory_ + "\\", long_directory_ + "\\"},
      {short_directory_ + "\\.\\..\\" + short_directory_name + "\\" + short_file_name,
       long_directory_ + "\\.\\..\\Long Directory Name\\Another Long File.text"},
  };
  for (const auto& c : cases) {
    auto answer = LongPathOf(c.path);
    ASSERT_TRUE(answer) << c.path;
    // The scratch directory's own part may be typed in another case than it is on disk; the
    // tree below it must come back exactly.
    ASSERT_TRUE(SameIgnoringCase(*answer, c.long_path)) << "for " << c.path;
    // Cutting off the scratch directory's length leaves only the names made in SetUp. The
    // assertion before it stops the test on a shorter answer, for which substr could throw.
    EXPECT_EQ(answer->substr(temp_.path().size()), c.long_path.substr(temp_.path().size()));
  }
}

TEST_F(LongPathTest, KeepsARelativePathRelative) {
  CurrentDirectoryScope current(temp_.path());
  ASSERT_TRUE(current.changed());
  // The answer must not gain the current directory as a prefix, though the names can only be
  // looked up through it.
  EXPECT_EQ(LongPathOf(LastComponent(short_directory_) + "\\" + LastComponent(short_file_)),
            "Long Directory Name\\Another Long File.text");
}

TEST_F(LongPathTest, KeepsRootsAsTyped) {
  EXPECT_EQ(LongPathOf("C:\\"), "C:\\");
  EXPECT_EQ(LongPathOf("c:\\"), "c:\\");
  EXPECT_EQ(LongPathOf("Q:\\"), std::nullopt);  // no such drive
}

// Wine serves \\server\share from the directory dosdevices\unc\server\share of its prefix.
std::string MakeWineShare(const std::string& server, const std::string& share) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (!prefix) throw std::runtime_error("WINEPREFIX is not set: run the test under Wine");
  std::string directory = testing_support::WindowsPathOfUnix(std::string(prefix) + "/dosdevices");
  // Creates one level at a time because CreateDirectoryA does not make missing parents. Results
  // are ignored since a level may exist already; a real failure shows when the caller creates a
  // directory below the share.
  for (const std::string& level : {std::string("unc"), server, share}) {
    directory += "\\" + level;
    CreateDirectoryA(directory.c_str(), nullptr);
  }
  return directory;
}

TEST_F(LongPathTest, KeepsAShareAsTyped) {
  std::string share = MakeWineShare("toolkitsrv", "share");
  // Needs the directory to be absent beforehand, as CreateDirectoryA fails on an existing one.
  ASSERT_TRUE(CreateDirectoryA((share + "\\Long Directory Name").c_str(), nullptr));
  // Wine makes a short name from the long name alone, so it is the same on the share.
  std::string short_name = LastComponent(short_directory_);
  EXPECT_EQ(LongPathOf("\\\\TOOLKITSRV\\Share\\" + short_name + "\\"),
            "\\\\TOOLKITSRV\\Share\\Long Directory Name\\");
  EXPECT_EQ(LongPathOf("\\\\toolkitsrv\\share\\"), "\\\\toolkitsrv\\share\\");
  EXPECT_EQ(LongPathOf("\\\\nosuchsrv\\share\\"), std::nullopt);
}

TEST_F(LongPathTest, FailsForWhatDoesNotExist) {
  // In turn: a missing last part, a missing directory in the middle, a file used as a directory,
  // and a wildcard. "Long*" would match the scratch directory in a file search, so it must be
  // refused, not expanded.
  for (const std::string& path :
       {short_directory_ + "\\Missing File.txt", temp_ / "Nowhere\\" + LastComponent(short_file_),
        short_file_ + "\\below a file", temp_ / "Long*"})
    EXPECT_EQ(LongPathOf(path), std::nullopt) << path;
}

TEST_F(LongPathTest, NeverWritesPastTheBufferAndFailsWhenItIsTooSmall) {
  // The length leaves out the terminating NUL, so a buffer of this size is one byte too small. The
  // 8 extra bytes of '#' reveal writes past the size the call is told.
  const long length = static_cast<long>(long_file_.size());
  std::vector<char> buffer(static_cast<size_t>(length) + 8, '#');
  EXPECT_EQ(Toolkit().GetLongPathName(short_file_, buffer.data(), length), 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), '#'));

  // One byte more is just enough: the NUL lands at index length and the '#' after it stays.
  EXPECT_EQ(Toolkit().GetLongPathName(short_file_, buffer.data(), length + 1), length);
  EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
  EXPECT_EQ(buffer[static_cast<size_t>(length) + 1], '#');
}

TEST(CopyBlockTest, CopiesOverlappingBlocksAndNothingForNoCount) {
  struct Case {
    size_t destination;
    size_t source;
    long count;
    std::string expected;
  };
  // In the first row a plain ascending byte copy would reread what it had just written and give
  // "0101010789". The second row catches a descending copy in the same way. A negative count must
  // copy nothing, not turn into a huge unsigned size.
  const Case cases[] = {
      {2, 0, 5, "0101234789"},  // forward overlap
      {0, 2, 5, "2345656789"},  // backward overlap
      {0, 5, 5, "5678956789"},
      {0, 5, 0, "0123456789"},
      {0, 5, -3, "0123456789"},
  };
  for (const auto& c : cases) {
    std::string block = "0123456789";
    Toolkit().lmemcpy(block.data() + c.destination, block.data() + c.source, c.count);
    EXPECT_EQ(block, c.expected) << c.destination << " <- " << c.source << ", " << c.count;
  }
}

}  // namespace
}  // namespace platform
