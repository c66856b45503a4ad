#pragma once
// The numbers of setup.exe's own texts (setup.rc). The three lines of the install log's
// header are the installer's messages 2007 to 2009, under the same numbers.

namespace firststage {

inline constexpr unsigned kTitleText = 1;
inline constexpr unsigned kNotWindowsNTText = 2;
inline constexpr unsigned kUsageText = 3;
inline constexpr unsigned kMissingOnDiskText = 4;
inline constexpr unsigned kNoWindowsDirectoryText = 5;
inline constexpr unsigned kCannotCopyText = 6;
inline constexpr unsigned kCannotCreateLogText = 7;
inline constexpr unsigned kCannotStageText = 8;
inline constexpr unsigned kCannotStartText = 9;
inline constexpr unsigned kMissingResponseFileText = 10;
inline constexpr unsigned kSetupInformationFileName = 11;
inline constexpr unsigned kInstallerName = 12;
inline constexpr unsigned kHelperLibraryName = 13;
inline constexpr unsigned kRemovalProgramName = 14;
inline constexpr unsigned kLogHeaderFirst = 2007;
inline constexpr unsigned kLogHeaderLast = 2009;

}  // namespace firststage
