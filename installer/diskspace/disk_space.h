#pragma once
// Space needed per destination drive, compared with the free space; the temporary directory in
// which split files are joined; sizes rounded to whole allocation units.

#include <cstdint>
#include <string>
#include <vector>

#include "installer/registry/registry_text.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace diskspace {

// All counts are bytes; -1 in free space or allocation unit when it could not be had.
struct DriveEntry {
  std::int32_t free_space = 0;
  std::int32_t space_needed = 0;
  std::int32_t allocation_unit = 0;
};

struct DiskSpaceState {
  // One drive letter per entry of the drive table, in the order the drives were met.
  std::string drive_list;
  std::vector<DriveEntry> drives;
  // The sum of the rounded sizes of every file counted: the whole of the progress bar.
  std::int32_t total_copy_size = 0;
  // The greatest rounded size of a split file; never lowered during a run.
  std::int32_t largest_split_size = 0;
  std::string temporary_directory;  // ends with a backslash; empty when there is none
  // The split flag of the last line that had a destination directory, and the length of that
  // file's destination as it is on disk (0 when there is none).
  bool current_file_is_split = false;
  std::int32_t existing_size = 0;
  // The user has once chosen Install Now in the disk-space dialog.
  bool disk_space_dialog_shown = false;
};

void ResetDiskSpaceTables(session::Session& session, DiskSpaceState& disk);
void AddSectionSpaceNeeds(session::Session& session, DiskSpaceState& disk,
                          setupinfo::SetupInfoState& setup_info, registry::RegistryState& registry,
                          const std::string& section);
// False when the user chose Change Drive; settles the temporary directory.
bool ReviewDiskSpace(session::Session& session, DiskSpaceState& disk);
// The disk-space dialog frmDskSpace, shown modally over the drive table: the dialog result,
// also left in session.dialog_result (1 Install Now, 2 Change Drive). Exit Setup ends the run
// through QuitSetup, and the dialog stays when the user declines.
int ShowDiskSpaceDialog(session::Session& session, const DiskSpaceState& disk);

// The size rounded up to whole allocation units of the drive-table entry of the path's drive.
std::int32_t RoundToAllocationUnit(const DiskSpaceState& disk, std::int32_t size,
                                   const std::string& path);
std::int32_t DriveFreeSpace(session::Session& session, const std::string& drive);
std::int32_t DriveAllocationUnit(session::Session& session, const std::string& drive);

}  // namespace diskspace
