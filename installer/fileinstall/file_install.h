#pragma once
// Installing the files of the chosen sections, and the copy progress dialog.

#include <cstdint>
#include <string>

#include "installer/platform/win_handles.h"

struct Setup;

namespace fileinstall {

// The scratch file: made and deleted by the directory write test, and the file in the
// temporary directory in which the copy engine joins split files.
inline constexpr char kScratchFileName[] = "SETUPTMP.CCT";

// Where the copy engine put the files that later steps look for; each empty when not
// installed.
struct FileInstallState {
  std::string application_directory;
  std::string automation_manager_path;
  std::string connection_manager_path;
  // The temporary file that the version installer may leave behind; empty when none.
  std::string temporary_name;
  // The scratch file in the temporary directory in which split files are joined, while open.
  platform::UniqueFile assembly_file;
  // Bytes of the rounded file sizes done so far, of the disk-space phase's total copy size.
  std::int32_t copied_size = 0;
  // Once-only questions of the installation.
  bool replace_warning_given = false;
  bool ignore_warning_given = false;
  // The Windows drive type of the source drive once known (4 also for a network path); 0
  // until the first disk check.
  std::int16_t source_drive_type = 0;
};

// Stages of the copy phase; until the copy engine is built they change nothing.
void InstallFileSection(Setup& setup, const std::string& section);
void ShowCopyDialog(Setup& setup);
void HideCopyDialog(Setup& setup);
void UpdateProgressBar(Setup& setup, double fraction, bool redraw);

}  // namespace fileinstall
