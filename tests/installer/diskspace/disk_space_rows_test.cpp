// What the disk-space dialog shows of the drive table: the kilobyte figures of a row, and
// where the rows, the buttons and the window go for a number of drives.

#include "installer/diskspace/disk_space_rows.h"

#include <gtest/gtest.h>

#include <climits>

#include "installer/diskspace/drive_table.h"

namespace diskspace {
namespace {

TEST(DiskSpaceRowsTest, AFigureIsTheNearestWholeNumberOfKilobytes) {
  struct Case {
    std::int64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 K"},
      {1600, "2 K"},
      {511, "0 K"},
      {512, "1 K"},
      {1535, "1 K"},
      {1024, "1 K"},
      {10485760, "10240 K"},
      {-1, "0 K"},  // a free space that could not be had
      {INT_MAX, "2097152 K"},
      {std::int64_t{INT_MAX} + 1, "2097152 K"},  // the shortfall of a drive of unknown space
  };
  for (const Case& c : cases) EXPECT_EQ(KilobyteFigure(c.bytes), c.shown) << c.bytes;
}

TEST(DiskSpaceRowsTest, ARowShowsTheDriveItsNeedsItsSpaceAndWhatItLacks) {
  struct Case {
    const char* name;
    DriveEntry drive;
    DiskSpaceRow row;
  } cases[] = {
      {"short", {1600, 5242880, 4096}, {"d:", "5120 K", "2 K", "5118 K"}},
      {"full", {0, 4096, 4096}, {"d:", "4 K", "0 K", "4 K"}},
      // Short all the same, by less than half a kilobyte.
      {"short by 511 bytes", {1000000, 1000511, 4096}, {"d:", "977 K", "977 K", "0 K"}},
      {"enough", {3000000, 1048576, 4096}, {"d:", "1024 K", "2930 K", "0 K"}},
      {"free space unknown", {-1, INT_MAX, -1}, {"d:", "2097152 K", "0 K", "2097152 K"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSpaceState state;
    AddDriveEntry(state, 'C', 1, 1);
    AddDriveEntry(state, 'd', c.drive.free_space, c.drive.allocation_unit);
    state.drives[1].space_needed = c.drive.space_needed;
    DiskSpaceRow row = DiskSpaceRowOf(state, 2);
    EXPECT_EQ(row.drive, c.row.drive);
    EXPECT_EQ(row.required, c.row.required);
    EXPECT_EQ(row.available, c.row.available);
    EXPECT_EQ(row.needed, c.row.needed);
  }
  EXPECT_EQ(Shortfall({1000000, 1000511, 4096}), 511);
}

TEST(DiskSpaceRowsTest, EachDriveAddsARowStepToTheRowsTheButtonsAndTheWindow) {
  const DiskSpaceDesignPlaces design{.first_row_top = 1308,
                                     .row_template_height = 216,
                                     .rows_frame_top = 1224,
                                     .button_height = 420,
                                     .interior_width = 5265};
  DiskSpaceLayout one = LayOutDiskSpaceRows(design, 1);
  EXPECT_EQ(one.row_step, 346);  // 216 x 1.6, rounded
  EXPECT_EQ(one.row_tops, std::vector<int>{1308});
  EXPECT_EQ(one.rows_frame_height, 346);
  EXPECT_EQ(one.buttons_top, 1224 + 346 + 420);
  EXPECT_EQ(one.window_height, one.buttons_top + 1050);
  EXPECT_EQ(one.etched_line_left, 100);
  EXPECT_EQ(one.etched_line_top, one.buttons_top - 210);
  EXPECT_EQ(one.etched_line_length, 5065);

  DiskSpaceLayout three = LayOutDiskSpaceRows(design, 3);
  EXPECT_EQ(three.row_tops, (std::vector<int>{1308, 1654, 2000}));
  EXPECT_EQ(three.rows_frame_height, 3 * 346);
  EXPECT_EQ(three.buttons_top, one.buttons_top + 2 * 346);
  EXPECT_EQ(three.window_height, one.window_height + 2 * 346);
  EXPECT_EQ(three.etched_line_top, one.etched_line_top + 2 * 346);
  // The separator lies between the rectangle round the rows and the buttons.
  EXPECT_GT(three.etched_line_top, 1224 + three.rows_frame_height);
  EXPECT_LT(three.etched_line_top, three.buttons_top);
}

}  // namespace
}  // namespace diskspace
