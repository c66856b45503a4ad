#pragma once
// The first stage's staging folder: the numbered folder in the temporary directory that holds
// the installer it starts and the temporary install log with its backups. Whoever finds the
// log there (the removal program, once it is done with it) can tell the folder by its name.

#include <string_view>

namespace launch {

// The name of a staging folder is this stem and three digits: INSTMAIN.000 to INSTMAIN.999.
inline constexpr char kStagingFolderStem[] = "INSTMAIN.";

// Whether the last component of the path (after the last "\" or "/"; separators at its end do
// not count) is the stem followed by exactly three digits, in any letter case.
bool IsStagingFolder(std::string_view folder_path);

}  // namespace launch
