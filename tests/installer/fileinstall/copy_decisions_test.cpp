// The copy engine's decisions as values: up to date or not, the meaning of the version
// installer's result bits, the source prompt, register kinds and the progress figures.

#include "installer/fileinstall/copy_decisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace fileinstall {
namespace {

using setupinfo::LineDate;

setupinfo::VersionRecord Version(std::uint16_t major, std::uint16_t minor, std::uint16_t third = 0,
                                 std::uint16_t fourth = 0) {
  setupinfo::VersionRecord record;
  record.major = major;
  record.minor = minor;
  record.third = third;
  record.fourth = fourth;
  return record;
}

// Year, month, day. This is the line's date in all the IsUpToDate cases; the destination dates are
// chosen to fall before it, on it or after it.
constexpr LineDate kLineDate{1997, 3, 14};
// An empty version means that the file has no version information, which is not the same as a
// version of 0.0.0.0.
const std::optional<setupinfo::VersionRecord> kNone;
const std::optional<LineDate> kNoDestination;

// The arguments are the source version, the destination version, the destination date and the line
// date. Equal versions count as up to date, so the same version is not copied over itself.
TEST(UpToDateTest, WithAVersionOnDiskTheSourceMustBeStrictlyNewer) {
  EXPECT_TRUE(IsUpToDate(Version(1, 2), Version(1, 2), kNoDestination, kLineDate));
  EXPECT_TRUE(IsUpToDate(Version(1, 2), Version(1, 3), kNoDestination, kLineDate));
  EXPECT_FALSE(IsUpToDate(Version(1, 2, 0, 1), Version(1, 2), kNoDestination, kLineDate));
  // Versions decide alone: the dates are not looked at.
  EXPECT_TRUE(IsUpToDate(Version(1, 2), Version(1, 2), LineDate{1990, 1, 1}, kLineDate));
  // The destination's date of 2020 would make it up to date by date, yet source 2.0 beats 1.9 and
  // the file is copied.
  EXPECT_FALSE(IsUpToDate(Version(2, 0), Version(1, 9), LineDate{2020, 1, 1}, kLineDate));
}

// With only one version there is nothing to compare, and the result does not fall back on the
// dates. The destination is dated 2020 here, which the date rule would have called up to date.
TEST(UpToDateTest, AVersionOnOneSideOnlyMeansCopying) {
  EXPECT_FALSE(IsUpToDate(kNone, Version(1, 0), LineDate{2020, 1, 1}, kLineDate));
  EXPECT_FALSE(IsUpToDate(Version(1, 0), kNone, LineDate{2020, 1, 1}, kLineDate));
}

TEST(UpToDateTest, WithoutVersionsTheDestinationMustBeDatedOnOrAfterTheLine) {
  EXPECT_TRUE(IsUpToDate(kNone, kNone, kLineDate, kLineDate));
  EXPECT_TRUE(IsUpToDate(kNone, kNone, LineDate{1997, 3, 15}, kLineDate));
  EXPECT_FALSE(IsUpToDate(kNone, kNone, LineDate{1997, 3, 13}, kLineDate));
  // 31 December 1996 has a higher month and day than 14 March 1997 but is still earlier, so the
  // year must be compared before the month and the day.
  EXPECT_FALSE(IsUpToDate(kNone, kNone, LineDate{1996, 12, 31}, kLineDate));
  // No destination date means there is nothing on disk to keep, so the file has to be copied.
  EXPECT_FALSE(IsUpToDate(kNone, kNone, kNoDestination, kLineDate));
}

// The source version comes first, then the destination's. This is a different question from
// IsUpToDate: an unversioned source is older than a versioned destination here, while IsUpToDate
// answers for the same pair that the file is to be copied.
TEST(SourceOlderTest, OnlyAFileOnDiskWithAVersionCanBeNewer) {
  EXPECT_TRUE(IsSourceOlderThanDestination(Version(1, 2), Version(1, 3)));
  EXPECT_TRUE(IsSourceOlderThanDestination(kNone, Version(1, 0)));
  EXPECT_FALSE(IsSourceOlderThanDestination(Version(1, 2), Version(1, 2)));
  EXPECT_FALSE(IsSourceOlderThanDestination(Version(1, 2, 0, 1), Version(1, 2)));
  EXPECT_FALSE(IsSourceOlderThanDestination(Version(1, 0), kNone));
  EXPECT_FALSE(IsSourceOlderThanDestination(kNone, kNone));
}

// One answer of the version installer and what it must be taken to mean. The forced field says
// whether a forced install has been tried already; a message of 0 means that no message number
// goes with the outcome.
struct ResultCase {
  std::uint32_t result;
  bool forced;
  InstallOutcome outcome;
  int message;
};

// Several bits can be set at once, so the order of the checks matters. 0x7 contains 0x4 and means
// source older despite 0x1 and 0x2; 0x80 with 0x40 gives 432 and not 433; 0x8000 with 0x800 asks
// with 437 instead of reporting 438.
TEST(InstallResultTest, TheFirstMatchingBitDecides) {
  const std::vector<ResultCase> cases = {
      {0, false, InstallOutcome::kInstalled, 0},
      {0, true, InstallOutcome::kInstalled, 0},
      // The version installer's answer for a newer file on disk: mismatch, source older,
      // temporary copy left.
      {0x7, false, InstallOutcome::kSourceOlder, 0},
      {0x4 | 0x40, false, InstallOutcome::kSourceOlder, 0},
      {0x8 | 0x1, false, InstallOutcome::kForceInstall, 0},
      {0x10, false, InstallOutcome::kForceInstall, 0},
      {0x20 | 0x2 | 0x1, false, InstallOutcome::kForceInstall, 0},
      {0x20 | 0x80, false, InstallOutcome::kForceInstall, 0},
      // Forced once, the same answer cannot force again.
      {0x20 | 0x1, true, InstallOutcome::kReport, 0},
      {0x20 | 0x80, true, InstallOutcome::kAskUser, 433},
      {0x40, false, InstallOutcome::kAskUser, 432},
      {0x80 | 0x40, false, InstallOutcome::kAskUser, 432},
      {0x80, false, InstallOutcome::kAskUser, 433},
      {0x100, false, InstallOutcome::kAskUser, 434},
      {0x200, false, InstallOutcome::kAskUser, 435},
      {0x400 | 0x1000, false, InstallOutcome::kAskUser, 436},
      {0x8000 | 0x800, false, InstallOutcome::kAskUser, 437},
      {0x800, false, InstallOutcome::kReport, 438},
      {0x1000 | 0x2000, false, InstallOutcome::kReport, 439},
      {0x2000, false, InstallOutcome::kReport, 440},
      {0x10000, false, InstallOutcome::kReport, 441},
      {0x20000, false, InstallOutcome::kReport, 442},
      {0x40000, false, InstallOutcome::kReport, 443},
      // Bits that name no reason: the temporary copy alone, a mismatch alone, the bit for a
      // current file that cannot be deleted, bits Windows does not define.
      {0x1, false, InstallOutcome::kReport, 0},
      {0x2, false, InstallOutcome::kReport, 0},
      {0x4000, false, InstallOutcome::kReport, 0},
      {0x80000000u, false, InstallOutcome::kReport, 0},
  };
  for (const ResultCase& c : cases) {
    InstallResultMeaning meaning = MeaningOfInstallResult(c.result, c.forced);
    // The result is printed in hexadecimal along with the forced flag, because the same bits can
    // appear twice in the table with different outcomes.
    EXPECT_EQ(meaning.outcome, c.outcome) << std::hex << c.result << " forced " << c.forced;
    EXPECT_EQ(meaning.message, c.message) << std::hex << c.result << " forced " << c.forced;
  }
}

// The numbers are Windows drive types: 3 is a fixed disk and 4 a network drive. All the other
// types, the unknown ones included, ask for a disk.
TEST(SourcePromptTest, OnlyAFixedDiskIsNeverAskedFor) {
  EXPECT_EQ(SourcePromptFor(3), SourcePrompt::kNone);
  EXPECT_EQ(SourcePromptFor(4), SourcePrompt::kCheckConnection);
  for (int type : {0, 1, 2, 5, 6})
    EXPECT_EQ(SourcePromptFor(type), SourcePrompt::kInsertDisk) << type;
}

// A kind in $( ) comes back in capitals, so callers can compare it exactly. Anything else here is
// a registry file, and only a bare file name gets the directory put in front.
TEST(RegisterKindTest, KindsMatchInAnyCaseAndRegistryFilesGetTheDestinationDirectory) {
  const std::string directory = "C:\\Program Files\\Quillora\\";
  EXPECT_EQ(RegisterKindFor("$(DllSelfRegister)", directory), "$(DLLSELFREGISTER)");
  EXPECT_EQ(RegisterKindFor("$(exeselfregister)", directory), "$(EXESELFREGISTER)");
  EXPECT_EQ(RegisterKindFor("$(Remote)", directory), "$(REMOTE)");
  EXPECT_EQ(RegisterKindFor("QUILLORA.REG", directory), directory + "QUILLORA.REG");
  EXPECT_EQ(RegisterKindFor("D:\\REG\\QUILLORA.REG", directory), "D:\\REG\\QUILLORA.REG");
  // A relative path already has a directory part, so it stays as written and is not joined to the
  // destination directory.
  EXPECT_EQ(RegisterKindFor("REG\\QUILLORA.REG", directory), "REG\\QUILLORA.REG");
}

TEST(ProgressTest, TheFractionStaysWithinTheBar) {
  EXPECT_DOUBLE_EQ(CopiedFraction(0, 1000), 0);
  EXPECT_DOUBLE_EQ(CopiedFraction(250, 1000), 0.25);
  EXPECT_DOUBLE_EQ(CopiedFraction(1000, 1000), 1);
  EXPECT_DOUBLE_EQ(CopiedFraction(1500, 1000), 1);
  EXPECT_DOUBLE_EQ(CopiedFraction(-5, 1000), 0);
  // A total of zero or less gives 0, so an empty file list neither divides by zero nor turns the
  // bar negative.
  EXPECT_DOUBLE_EQ(CopiedFraction(500, 0), 0);
  EXPECT_DOUBLE_EQ(CopiedFraction(500, -1), 0);
  // The largest 32-bit sizes must still give exactly 1; arithmetic that scaled them as 32-bit
  // integers first would overflow.
  EXPECT_DOUBLE_EQ(CopiedFraction(INT32_MAX, INT32_MAX), 1);
}

// Without the exact flag the figure is held between 1 and 99. 0.996 is 99.6 percent and rounds to
// 100, which shows as 99 unless exact; 0.125 is 12.5 percent and rounds up to 13; NaN counts as
// nothing done.
TEST(ProgressTest, PercentagesRoundHalfUpAndAvoidTheEndsUnlessExact) {
  struct Case {
    double fraction;
    int shown;
    int exact;
  };
  const std::vector<Case> cases = {
      {0, 1, 0},          {0.004, 1, 0},     {0.005, 1, 1},  {0.5, 50, 50},
      {0.994, 99, 99},    {0.996, 99, 100},  {1, 99, 100},   {1.7, 99, 100},
      {-0.3, 1, 0},       {0.125, 13, 13},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercentage(c.fraction, false), c.shown) << c.fraction;
    EXPECT_EQ(ProgressPercentage(c.fraction, true), c.exact) << c.fraction;
  }
}

// The width is the fraction of the full width, held between nothing and all of it: half of 5592 is
// 2796, 1.3 gives 5592, and a negative fraction or NaN gives 0.
TEST(ProgressTest, TheTextAndTheBarFollowTheFraction) {
  EXPECT_EQ(ProgressText(0, false), "1%");
  EXPECT_EQ(ProgressText(0, true), "0%");
  EXPECT_EQ(ProgressText(0.5, false), "50%");
  EXPECT_EQ(ProgressText(0.996, false), "99%");
  EXPECT_EQ(ProgressText(0.996, true), "100%");
  EXPECT_DOUBLE_EQ(ProgressBarWidth(5592, 0), 0);
  EXPECT_DOUBLE_EQ(ProgressBarWidth(5592, 0.5), 2796);
  EXPECT_DOUBLE_EQ(ProgressBarWidth(5592, 1), 5592);
  EXPECT_DOUBLE_EQ(ProgressBarWidth(5592, 1.3), 5592);
  EXPECT_DOUBLE_EQ(ProgressBarWidth(5592, -0.2), 0);
  EXPECT_DOUBLE_EQ(ProgressBarWidth(5592, std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace fileinstall
