#pragma once
// Space needed per destination drive, compared with the free space.

#include <string>

struct Setup;

namespace diskspace {

struct DiskSpaceState {
  std::string temporary_directory;  // from TMP or TEMP, ends with a backslash
};

// Stages of the disk-space phase. Until the calculation is built they compute nothing, and
// the review answers as a person pressing Install Now would.
void ResetDiskSpaceTables(Setup& setup);
void AddSectionSpaceNeeds(Setup& setup, const std::string& section);
bool ReviewDiskSpace(Setup& setup);

}  // namespace diskspace
