#pragma once
// What the disk-space dialog shows of the drive table, as values in and values out: the texts
// of a drive's row and the places of the rows, the buttons and the window that the number of
// drives makes. The dialog itself is disk_space_form.cpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/diskspace/disk_space.h"

namespace diskspace {

// A byte count as the dialog shows it: the nearest whole number of kilobytes, then " K"
// (1600 bytes show as "2 K"). An unknown count (-1) shows as "0 K".
std::string KilobyteFigure(std::int64_t bytes);

// What the drive lacks: the space needed less the free space when that is smaller, else 0.
std::int64_t Shortfall(const DriveEntry& drive);

struct DiskSpaceRow {
  std::string drive;  // "C:"
  std::string required;
  std::string available;
  std::string needed;  // the shortfall
};
// The row of a drive-table entry (a number from 1).
DiskSpaceRow DiskSpaceRowOf(const DiskSpaceState& state, std::size_t entry);

// The designed places that the layout starts from, in twips of the window's interior.
struct DiskSpaceDesignPlaces {
  int first_row_top;  // the top of the row templates
  int row_template_height;
  int rows_frame_top;  // the rectangle that frames the rows
  int button_height;
  int interior_width;
};

// Where everything goes for a number of rows, in twips.
struct DiskSpaceLayout {
  int row_step;  // from the top of one row to the next
  std::vector<int> row_tops;
  int rows_frame_height;
  int buttons_top;
  int window_height;  // the whole window
  int etched_line_left;
  int etched_line_top;
  int etched_line_length;
};
DiskSpaceLayout LayOutDiskSpaceRows(const DiskSpaceDesignPlaces& design, std::size_t rows);

}  // namespace diskspace
