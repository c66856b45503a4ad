#include "installer/diskspace/disk_space.h"

namespace diskspace {

void ResetDiskSpaceTables(Setup&) {}
void AddSectionSpaceNeeds(Setup&, const std::string&) {}
bool ReviewDiskSpace(Setup&) { return true; }

}  // namespace diskspace
