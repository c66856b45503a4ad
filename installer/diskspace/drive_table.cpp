/*
 * Keeps byte counts per drive in the caller's state and weighs them against free space. A drive
 * needs its entry from AddDriveEntry before a file line can refer to it by number;
 * AddFileLineSpace then rounds sizes and adds up needs, and ReviewDriveTable comes last, because
 * it reads the finished sums. Entry numbers start at 1, so 0 is free to mean no entry.
 */
#include "installer/diskspace/drive_table.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "installer/platform/setup_error.h"

namespace diskspace {
namespace {

constexpr std::int64_t kLargestCount = std::numeric_limits<std::int32_t>::max();
constexpr std::int16_t kInstallNow = 1;

char UpperLetter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string DriveName(const DiskSpaceState& state, std::size_t entry) {
  return std::string(1, state.drive_list[entry - 1]) + ":";
}

// a + b, where a sum past the largest count is an overflow failure that says what overflowed.
std::int32_t CheckedSum(std::int32_t a, std::int32_t b, const std::string& what) {
  // Widening one operand first makes the addition 64-bit, so 2147483647 + 1 is seen as too large
  // instead of overflowing.
  std::int64_t sum = std::int64_t{a} + b;
  if (sum > kLargestCount)
    throw platform::SetupError(platform::kErrorOverflow,
                               what + " is more than " + std::to_string(kLargestCount) + " bytes.");
  return static_cast<std::int32_t>(sum);
}

void AddNeed(DiskSpaceState& state, std::size_t entry, std::int32_t bytes) {
  DriveEntry& drive = state.drives[entry - 1];
  drive.space_needed = CheckedSum(drive.space_needed, bytes,
                                  "The space needed on drive " + DriveName(state, entry));
}

}  // namespace

std::size_t DriveEntryNumber(const DiskSpaceState& state, char letter) {
  for (std::size_t at = 0; at < state.drive_list.size(); ++at)
    if (UpperLetter(state.drive_list[at]) == UpperLetter(letter)) return at + 1;
  return 0;
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::size_t AddDriveEntry(DiskSpaceState& state, char letter, std::int32_t free_space,
                          std::int32_t allocation_unit) {
  // Both containers grow together, so position n - 1 in each describes the same drive.
  state.drive_list += letter;
  state.drives.push_back(DriveEntry{free_space, 0, allocation_unit});
  return state.drives.size();
}

std::string DriveToAsk(const std::string& drive) {
  if (drive.size() < 3 && drive.find(':') != std::string::npos) return drive;
  return drive.substr(0, 1) + ":";
}

std::int32_t RoundedForEntry(const DiskSpaceState& state, std::size_t entry, std::int32_t size) {
  if (entry == 0) return size;
  std::int32_t unit = state.drives[entry - 1].allocation_unit;
  if (unit == -1) return size;
  // Must come before the remainder below, which would divide by zero.
  if (unit == 0)
    throw platform::SetupError(platform::kErrorInvalidArgument,
                               "The allocation unit of drive " + DriveName(state, entry) +
                                   " is 0 bytes, which no size can be rounded to.");
  // With size 5000 and unit 4096 the remainder is 904, so 3192 is added to give 8192.
  std::int32_t remainder = size % unit;
  if (remainder == 0) return size;
  return CheckedSum(size, unit - remainder,
                    "The size " + std::to_string(size) + " rounded up to whole allocation units of " +
                        std::to_string(unit) + " bytes");
}

void AddFileLineSpace(DiskSpaceState& state, SectionCarry& carry, const FileLineSpace& line) {
  if (line.has_directory) {
    state.current_file_is_split = line.split;
    carry.entry = line.entry;
    carry.rounded_size = RoundedForEntry(state, line.entry, line.size);
    // A split file is counted once, at its first piece; later pieces have no directory and skip
    // this block.
    state.total_copy_size =
        CheckedSum(state.total_copy_size, carry.rounded_size, "The total size of the files to copy");
    state.existing_size = line.existing_size;
  }
  if (line.split) return;
  if (state.current_file_is_split)
    state.largest_split_size = std::max(state.largest_split_size, carry.rounded_size);
  // A rounded size of 8192 over an existing 3000 bytes needs 5192; a larger existing file gives 0,
  // not a negative need.
  std::int32_t needed = std::max(carry.rounded_size - state.existing_size, 0);
  if (carry.entry != 0) AddNeed(state, carry.entry, needed);
}

bool ReviewDriveTable(DiskSpaceState& state, const std::function<int()>& show_dialog) {
  // False when the user chose not to go on.
  auto offer_dialog = [&] {
    if (state.disk_space_dialog_shown) return true;
    if (show_dialog() != kInstallNow) return false;
    state.disk_space_dialog_shown = true;
    return true;
  };

  // Starting at 0 with a strict comparison, a drive without spare bytes is not picked, and the
  // earlier of two equal drives wins.
  std::int64_t best_spare = 0;
  std::size_t temporary_entry = 0;
  for (std::size_t entry = 1; entry <= state.drives.size(); ++entry) {
    const DriveEntry& drive = state.drives[entry - 1];
    // An unknown free space of -1 gives a negative spare even with nothing needed, so that drive
    // counts as short.
    std::int64_t spare = std::int64_t{drive.free_space} - drive.space_needed;
    if (spare < 0) {
      if (!offer_dialog()) return false;
    } else if (state.temporary_directory.empty()) {
      if (spare > best_spare) {
        best_spare = spare;
        temporary_entry = entry;
      }
    } else if (UpperLetter(state.drive_list[entry - 1]) == UpperLetter(state.temporary_directory[0])) {
      temporary_entry = entry;
    }
  }

  if (temporary_entry != 0) {
    // The reservation is written into the entry itself and stays there until ResetDiskSpaceTables
    // clears the table.
    AddNeed(state, temporary_entry, state.largest_split_size);
    const DriveEntry& drive = state.drives[temporary_entry - 1];
    if (drive.free_space < drive.space_needed && !offer_dialog()) return false;
    if (state.temporary_directory.empty())
      state.temporary_directory = DriveName(state, temporary_entry) + "\\";
  }
  return true;
}

}  // namespace diskspace
