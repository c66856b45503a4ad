// The drive-table bookkeeping: rounding to allocation units, what file lines need, and the
// review that settles the temporary drive and offers the disk-space dialog.

#include "installer/diskspace/drive_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "installer/platform/setup_error.h"

namespace diskspace {
namespace {

// A state with one entry per letter, given as {letter, free space, allocation unit}.
struct DriveFigures {
  char letter;
  std::int32_t free_space;
  std::int32_t allocation_unit;
};
DiskSpaceState StateWith(const std::vector<DriveFigures>& drives) {
  DiskSpaceState state;
  for (const DriveFigures& d : drives) AddDriveEntry(state, d.letter, d.free_space, d.allocation_unit);
  return state;
}

FileLineSpace WholeFile(std::size_t entry, std::int32_t size, std::int32_t existing = 0) {
  return FileLineSpace{true, false, entry, size, existing};
}

// The failure number of the call, or nothing when it succeeds.
template <typename Call>
std::optional<int> FailureOf(Call&& call) {
  try {
    call();
  } catch (const platform::SetupError& failure) {
    EXPECT_FALSE(failure.description().empty());
    return failure.number();
  }
  return std::nullopt;
}

TEST(DriveTableTest, SizesRoundUpToWholeAllocationUnits) {
  struct Case {
    std::int32_t size;
    std::int32_t unit;
    std::int32_t rounded;
  } cases[] = {
      {1, 32768, 32768},   {65536, 32768, 65536}, {65537, 32768, 98304}, {0, 4096, 0},
      {40000, 4096, 40960}, {7, 1, 7},            {12345, -1, 12345},   {INT_MAX, -1, INT_MAX},
      {2147479552, 4096, 2147479552},  // the last multiple of 4096 that is a count
  };
  for (const Case& c : cases) {
    DiskSpaceState state = StateWith({{'C', 1000000, c.unit}});
    EXPECT_EQ(RoundedForEntry(state, 1, c.size), c.rounded) << c.size << " on " << c.unit;
    // Without an entry (a network destination) nothing is known to round to.
    EXPECT_EQ(RoundedForEntry(state, 0, c.size), c.size);
  }
}

TEST(DriveTableTest, AnAllocationUnitOfZeroAndARoundingPastTheLargestCountFail) {
  DiskSpaceState zero = StateWith({{'E', 1000, 0}});
  EXPECT_EQ(FailureOf([&] { RoundedForEntry(zero, 1, 1); }), platform::kErrorInvalidArgument);
  DiskSpaceState clusters = StateWith({{'E', 1000, 32768}});
  EXPECT_EQ(FailureOf([&] { RoundedForEntry(clusters, 1, INT_MAX - 100); }), platform::kErrorOverflow);
  EXPECT_EQ(FailureOf([&] { RoundedForEntry(clusters, 1, INT_MAX - 32767); }), std::nullopt);
  EXPECT_EQ(FailureOf([&] { RoundedForEntry(clusters, 1, INT_MAX); }), platform::kErrorOverflow);
}

TEST(DriveTableTest, EntriesAreFoundByLetterWithoutRegardToCase) {
  DiskSpaceState state = StateWith({{'D', 1, 1}, {'c', 1, 1}, {'E', 1, 1}});
  EXPECT_EQ(DriveEntryNumber(state, 'D'), 1u);
  EXPECT_EQ(DriveEntryNumber(state, 'd'), 1u);
  EXPECT_EQ(DriveEntryNumber(state, 'C'), 2u);
  EXPECT_EQ(DriveEntryNumber(state, 'e'), 3u);
  EXPECT_EQ(DriveEntryNumber(state, 'F'), 0u);
  EXPECT_EQ(DriveEntryNumber(state, '\\'), 0u);
  EXPECT_EQ(DriveEntryNumber(DiskSpaceState{}, 'C'), 0u);
}

TEST(DriveTableTest, TellsDrivePathsAndTheDriveToAsk) {
  EXPECT_TRUE(HasDriveLetter("C:\\APP\\"));
  EXPECT_TRUE(HasDriveLetter("e:"));
  EXPECT_FALSE(HasDriveLetter("\\\\server\\share\\"));
  EXPECT_FALSE(HasDriveLetter("\\"));
  EXPECT_FALSE(HasDriveLetter("1:\\"));
  EXPECT_FALSE(HasDriveLetter("C"));
  EXPECT_FALSE(HasDriveLetter(""));

  EXPECT_EQ(DriveToAsk("E:"), "E:");
  EXPECT_EQ(DriveToAsk("e:"), "e:");
  EXPECT_EQ(DriveToAsk("E:\\"), "E:");
  EXPECT_EQ(DriveToAsk("f:\\data\\x.txt"), "f:");
  EXPECT_EQ(DriveToAsk("E"), "E:");
  EXPECT_EQ(DriveToAsk("\\\\server\\share"), "\\:");
}

TEST(DriveTableTest, AReplacedFileNeedsItsRoundedSizeLessThePresentFilesLength) {
  struct Case {
    std::int32_t size;
    std::int32_t existing;
    std::int32_t needed;
  } cases[] = {
      {40000, 40000, 960},  // ten clusters less the old file's exact length
      {40000, 50000, 0},    // a larger file replaced: nothing, never less
      {40000, 0, 40960},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    DiskSpaceState state = StateWith({{'C', 1000000, 4096}});
    SectionCarry carry;
    AddFileLineSpace(state, carry, WholeFile(1, c.size, c.existing));
    EXPECT_EQ(state.drives[0].space_needed, c.needed) << c.size << " over " << c.existing;
    // The progress bar counts the whole rounded size all the same.
    EXPECT_EQ(state.total_copy_size, c.size == 0 ? 0 : 40960);
    EXPECT_EQ(state.existing_size, c.existing);
  }
}

TEST(DriveTableTest, LinesAddUpPerDriveAndInTheTotal) {
  DiskSpaceState state = StateWith({{'C', 1000000, 512}, {'D', 1000000, 32768}});
  SectionCarry carry;
  AddFileLineSpace(state, carry, WholeFile(2, 1));
  AddFileLineSpace(state, carry, WholeFile(1, 513));
  AddFileLineSpace(state, carry, WholeFile(2, 65536));
  AddFileLineSpace(state, carry, WholeFile(0, 777));  // a network destination
  EXPECT_EQ(state.drives[0].space_needed, 1024);
  EXPECT_EQ(state.drives[1].space_needed, 32768 + 65536);
  EXPECT_EQ(state.total_copy_size, 1024 + 32768 + 65536 + 777);
}

TEST(DriveTableTest, ASplitFileIsCountedOnceOnItsLastPieceAndSetsTheLargestSplitSize) {
  DiskSpaceState state = StateWith({{'C', 10000000, 4096}, {'D', 10000000, 4096}});
  SectionCarry carry;
  // A 1 MB file in three pieces on D:, replacing a 1000-byte file; then a small split file.
  AddFileLineSpace(state, carry, FileLineSpace{true, true, 2, 1000000, 1000});
  EXPECT_EQ(state.drives[1].space_needed, 0);
  AddFileLineSpace(state, carry, FileLineSpace{false, true});
  AddFileLineSpace(state, carry, FileLineSpace{false, false});
  EXPECT_EQ(state.drives[1].space_needed, 1003520 - 1000);
  EXPECT_EQ(state.largest_split_size, 1003520);

  AddFileLineSpace(state, carry, FileLineSpace{true, true, 1, 10, 0});
  AddFileLineSpace(state, carry, FileLineSpace{false, false});
  EXPECT_EQ(state.largest_split_size, 1003520);  // never lowered
  EXPECT_EQ(state.drives[0].space_needed, 4096);

  // An ordinary file, however large, is no split file.
  AddFileLineSpace(state, carry, WholeFile(1, 5000000));
  EXPECT_FALSE(state.current_file_is_split);
  EXPECT_EQ(state.largest_split_size, 1003520);
  EXPECT_EQ(state.total_copy_size, 1003520 + 4096 + 5001216);
}

TEST(DriveTableTest, ATotalOrANeedPastTheLargestCountFails) {
  DiskSpaceState state = StateWith({{'C', INT_MAX, 1}, {'D', INT_MAX, 1}});
  SectionCarry carry;
  AddFileLineSpace(state, carry, WholeFile(1, 2000000000));
  EXPECT_EQ(FailureOf([&] { AddFileLineSpace(state, carry, WholeFile(2, 200000000)); }),
            platform::kErrorOverflow);

  // The largest split size reserved on the temporary drive can push its need over.
  DiskSpaceState review = StateWith({{'C', INT_MAX, 1}});
  review.drives[0].space_needed = INT_MAX - 10;
  review.largest_split_size = 11;
  review.temporary_directory = "C:\\TEMP\\";
  EXPECT_EQ(FailureOf([&] { ReviewDriveTable(review, [] { return 1; }); }), platform::kErrorOverflow);
}

// The review with a scripted dialog that records when it was shown.
struct Review {
  std::vector<int> answers;  // given in turn
  int shown = 0;
  bool result = false;
  void Run(DiskSpaceState& state) {
    result = ReviewDriveTable(state, [this] {
      int answer = answers.at(static_cast<std::size_t>(shown));
      ++shown;
      return answer;
    });
  }
};

TEST(DriveTableTest, WithoutATemporaryDirectoryTheDriveWithTheMostSpareSpaceBecomesIt) {
  DiskSpaceState state = StateWith({{'C', 5000, 4096}, {'d', 9000, 4096}, {'E', 11000, 4096}});
  state.drives[0].space_needed = 1000;  // spare 4000
  state.drives[1].space_needed = 1000;  // spare 8000
  state.drives[2].space_needed = 3000;  // spare 8000: equal, the first wins
  state.largest_split_size = 4096;
  Review review;
  review.Run(state);
  EXPECT_TRUE(review.result);
  EXPECT_EQ(state.temporary_directory, "d:\\");
  EXPECT_EQ(state.drives[1].space_needed, 1000 + 4096);
  EXPECT_EQ(state.drives[2].space_needed, 3000);
  EXPECT_EQ(review.shown, 0);
}

TEST(DriveTableTest, TheTemporaryDrivesNeedsIncludeTheLargestSplitFile) {
  struct Case {
    std::string temporary_directory;
    std::int32_t largest_split;
    std::string settled;
    std::int32_t d_needed;  // the need of entry 2 (D:) after the review
    int dialogs;
  } cases[] = {
      // The split file fits on D:.
      {"D:\\TEMP\\", 1000, "D:\\TEMP\\", 1000 + 1000, 0},
      // It does not: the temporary drive is short now.
      {"d:\\temp\\", 100000, "d:\\temp\\", 1000 + 100000, 1},
      // Nothing is spare anywhere but on D:, which is chosen, then short.
      {"", 100000, "D:\\", 1000 + 100000, 1},
      // The temporary drive is not in the table: nothing is reserved.
      {"Q:\\TEMP\\", 1000, "Q:\\TEMP\\", 1000, 0},
      {"\\\\SERVER\\TEMP\\", 1000, "\\\\SERVER\\TEMP\\", 1000, 0},
  };
  for (const Case& c : cases) {
    DiskSpaceState state = StateWith({{'C', 0, 4096}, {'D', 9000, 4096}});
    state.drives[1].space_needed = 1000;
    state.temporary_directory = c.temporary_directory;
    state.largest_split_size = c.largest_split;
    Review review{{1}};
    review.Run(state);
    EXPECT_TRUE(review.result) << c.temporary_directory;
    EXPECT_EQ(state.temporary_directory, c.settled);
    EXPECT_EQ(state.drives[1].space_needed, c.d_needed) << c.temporary_directory;
    EXPECT_EQ(state.drives[0].space_needed, 0);
    EXPECT_EQ(review.shown, c.dialogs) << c.temporary_directory;
  }
}

TEST(DriveTableTest, ADriveWithNoSpareSpaceIsNeverChosenAsTheTemporaryDrive) {
  DiskSpaceState state = StateWith({{'C', 4096, 4096}, {'D', 0, 4096}});
  state.drives[0].space_needed = 4096;
  state.largest_split_size = 4096;
  Review review;
  review.Run(state);
  EXPECT_TRUE(review.result);
  EXPECT_EQ(state.temporary_directory, "");
  EXPECT_EQ(state.drives[0].space_needed, 4096);
  EXPECT_EQ(review.shown, 0);
}

TEST(DriveTableTest, TheDialogIsOfferedAtTheFirstShortDriveAndAcceptedOnce) {
  // C: is short, D: has room, E: is short, F:'s free space is not known (-1).
  auto make = [] {
    DiskSpaceState state =
        StateWith({{'C', 1000, 512}, {'D', 90000, 512}, {'E', 1000, 512}, {'F', -1, 512}});
    state.drives[0].space_needed = 2048;
    state.drives[2].space_needed = 2048;
    state.largest_split_size = 512;
    return state;
  };

  // Change Drive: the review stops at once, before D: is looked at, and stays unaccepted.
  DiskSpaceState changed = make();
  Review change{{2}};
  change.Run(changed);
  EXPECT_FALSE(change.result);
  EXPECT_EQ(change.shown, 1);
  EXPECT_FALSE(changed.disk_space_dialog_shown);
  EXPECT_EQ(changed.temporary_directory, "");
  EXPECT_EQ(changed.drives[1].space_needed, 0);

  // Install Now: shown once for three short drives, and the rest of the review goes on.
  DiskSpaceState accepted = make();
  Review install{{1}};
  install.Run(accepted);
  EXPECT_TRUE(install.result);
  EXPECT_EQ(install.shown, 1);
  EXPECT_TRUE(accepted.disk_space_dialog_shown);
  EXPECT_EQ(accepted.temporary_directory, "D:\\");
  EXPECT_EQ(accepted.drives[1].space_needed, 512);

  // A later review in the same run shows nothing more.
  Review again;
  again.Run(accepted);
  EXPECT_TRUE(again.result);
  EXPECT_EQ(again.shown, 0);

  // After Change Drive the dialog can come again, and a second answer counts.
  Review retry{{1}};
  retry.Run(changed);
  EXPECT_TRUE(retry.result);
  EXPECT_EQ(retry.shown, 1);
}

}  // namespace
}  // namespace diskspace
