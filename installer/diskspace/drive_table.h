#pragma once
// The bookkeeping of the disk-space calculation over the drive table, as values in and values
// out: entry lookups, rounding to allocation units, the space one file line needs, and the
// review that compares needs with free space and settles the temporary drive. The questions
// to Windows (free space, allocation units, existing files) and the dialog come in from
// disk_space.cpp.
//
// Counts are signed 32-bit bytes. A count that would pass 2147483647 and an allocation unit
// of 0 are run-time failures (platform::SetupError) for the caller's handler.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "installer/diskspace/disk_space.h"

namespace diskspace {

// The number (from 1) of the drive's entry, letter case ignored; 0 when the drive is not in
// the drive list.
std::size_t DriveEntryNumber(const DiskSpaceState& state, char letter);

// True when the path begins with a drive letter and a colon. Only such paths have a drive
// table entry: a network path has no drive letter that could be made current and asked.
bool HasDriveLetter(const std::string& path);

// Appends an entry for the drive with its figures (-1 where they could not be had) and
// nothing needed yet; the new entry's number.
std::size_t AddDriveEntry(DiskSpaceState& state, char letter, std::int32_t free_space,
                          std::int32_t allocation_unit);

// The drive that is made current to ask about it: the text itself when it is a drive ("E:"),
// otherwise its first character and a colon.
std::string DriveToAsk(const std::string& drive);

// The size rounded up to whole allocation units of the entry (a number from 1). An
// allocation unit of -1 (not known) and entry 0 (no entry: a network destination) leave the
// size as it is.
std::int32_t RoundedForEntry(const DiskSpaceState& state, std::size_t entry, std::int32_t size);

// One file line as the calculation counts it.
struct FileLineSpace {
  // False on the second and later pieces of a split file, which carry on the first piece's
  // file; the fields below the split flag are only read when it is true.
  bool has_directory = false;
  bool split = false;  // a piece of a split file other than the last
  std::size_t entry = 0;  // the destination drive's entry; 0 for a network destination
  std::int32_t size = 0;
  std::int32_t existing_size = 0;  // the destination file's length now, 0 when there is none
};

// What carries over from one line of a section to the next: the entry and the rounded size
// of the file that the line belongs to.
struct SectionCarry {
  std::size_t entry = 0;
  std::int32_t rounded_size = 0;
};

// Counts one line: the file's rounded size goes into the total copy size when the line starts
// a file, and on the line that ends it (a normal file, or the last piece) the rounded size
// less what the present file already takes goes into the space needed of its drive.
void AddFileLineSpace(DiskSpaceState& state, SectionCarry& carry, const FileLineSpace& line);

// Compares every drive's free space with its needs, reserves the largest split size on the
// temporary drive and settles the temporary directory: with none yet, the drive with the
// most spare space becomes it (its root). show_dialog is called where a drive is short,
// unless the user accepted the dialog before, and gives the dialog result: 1 goes on (and is
// remembered), anything else makes the review answer false at once.
bool ReviewDriveTable(DiskSpaceState& state, const std::function<int()>& show_dialog);

}  // namespace diskspace
