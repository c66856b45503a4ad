#include "installer/diskspace/disk_space.h"

#include "installer/setupinfo/file_line_reader.h"

namespace diskspace {

void ResetDiskSpaceTables(Setup&) {}

void AddSectionSpaceNeeds(Setup& setup, const std::string& section) {
  setupinfo::FileRecord record;
  for (int n = 1; setupinfo::ReadFileLine(setup, section, n, record); ++n) {
  }
}

bool ReviewDiskSpace(Setup&) { return true; }

}  // namespace diskspace
