#pragma once
// Space needed per destination drive, compared with the free space.

#include <string>

struct Setup;

namespace diskspace {

struct DiskSpaceState {
  std::string temporary_directory;  // from TMP or TEMP, ends with a backslash
  // The destination name of the split file whose pieces the file-line reader is reading;
  // empty while none is.
  std::string split_file_name;
};

// Stages of the disk-space phase. AddSectionSpaceNeeds walks the section's file lines, so a
// line that breaks a rule ends the installation here, before anything is copied; until the
// calculation is built it adds up nothing, and the review answers as a person pressing
// Install Now would.
void ResetDiskSpaceTables(Setup& setup);
void AddSectionSpaceNeeds(Setup& setup, const std::string& section);
bool ReviewDiskSpace(Setup& setup);

}  // namespace diskspace
