#include "installer/diskspace/disk_space_rows.h"

#include <cmath>

namespace diskspace {
namespace {

constexpr double kBytesPerKilobyte = 1024;
// A row is this many times as high as its labels, so that the rows stand apart.
constexpr double kRowStepPerLabelHeight = 1.6;
constexpr double kButtonHeightsBelowButtonsTop = 2.5;
constexpr int kEtchedLineMargin = 100;

}  // namespace

std::string KilobyteFigure(std::int64_t bytes) {
  return std::to_string(std::llround(static_cast<double>(bytes) / kBytesPerKilobyte)) + " K";
}

std::int64_t Shortfall(const DriveEntry& drive) {
  if (drive.free_space >= drive.space_needed) return 0;
  return std::int64_t{drive.space_needed} - drive.free_space;
}

DiskSpaceRow DiskSpaceRowOf(const DiskSpaceState& state, std::size_t entry) {
  const DriveEntry& drive = state.drives[entry - 1];
  return DiskSpaceRow{std::string(1, state.drive_list[entry - 1]) + ":",
                      KilobyteFigure(drive.space_needed), KilobyteFigure(drive.free_space),
                      KilobyteFigure(Shortfall(drive))};
}

DiskSpaceLayout LayOutDiskSpaceRows(const DiskSpaceDesignPlaces& design, std::size_t rows) {
  DiskSpaceLayout layout{};
  layout.row_step =
      static_cast<int>(std::lround(design.row_template_height * kRowStepPerLabelHeight));
  for (std::size_t row = 0; row < rows; ++row)
    layout.row_tops.push_back(design.first_row_top + static_cast<int>(row) * layout.row_step);
  layout.rows_frame_height = layout.row_step * static_cast<int>(rows);
  // One button height apart from the rows.
  layout.buttons_top = design.rows_frame_top + layout.rows_frame_height + design.button_height;
  layout.window_height =
      layout.buttons_top +
      static_cast<int>(std::lround(kButtonHeightsBelowButtonsTop * design.button_height));
  layout.etched_line_left = kEtchedLineMargin;
  layout.etched_line_top = layout.buttons_top - design.button_height / 2;
  layout.etched_line_length = design.interior_width - 2 * kEtchedLineMargin;
  return layout;
}

}  // namespace diskspace
