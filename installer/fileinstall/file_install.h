#pragma once
// Installing the files of the chosen sections (the copy progress dialog: copy_dialog.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "installer/diskspace/disk_space.h"
#include "installer/platform/win_handles.h"
#include "installer/registration/registration.h"
#include "installer/registry/registry_text.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace fileinstall {

// The scratch file: made and deleted by the directory write test, and the file in the
// temporary directory in which the copy engine joins split files.
inline constexpr char kScratchFileName[] = "SETUPTMP.CCT";

// The first line of the file that a broken-off section walk did not finish. The files before
// it are done, and doing them again would count their shared use and list their registration
// twice.
struct BrokenOffWalk {
  std::string section;  // empty when no walk was broken off
  int line = 0;
};

// Where the copy engine put the files that later steps look for; each empty when not
// installed.
struct FileInstallState {
  std::string application_directory;
  std::string automation_manager_path;
  std::string connection_manager_path;
  // The temporary file that the version installer may leave behind; empty when none.
  std::string temporary_name;
  // The path of the last temporary copy of a source that the version installer renamed into
  // place: free again, so the next file in that directory takes the name without looking it
  // up (the copy is made only where no file is, so a name taken meanwhile fails safely).
  std::string free_copy_path;
  // The scratch file in the temporary directory in which split files are joined, while open.
  platform::UniqueFile assembly_file;
  // Bytes of the rounded file sizes done so far, of the disk-space phase's total copy size.
  std::int32_t copied_size = 0;
  // The long forms of the destination directories met so far (LongDirectoryOf).
  std::map<std::string, std::string> long_directories;
  // When the copy dialog was last repainted (GetTickCount); none before the first repaint.
  std::optional<std::uint32_t> last_repaint_tick;
  // Once-only questions of the installation.
  bool replace_warning_given = false;
  bool ignore_warning_given = false;
  // The Windows drive type of the source drive once known (4 also for a network path); 0
  // until the first disk check.
  std::int16_t source_drive_type = 0;
  // The setup disk that the last file came from.
  std::int16_t current_source_disk = 0;
  // The install log action of the file being installed is open: it is closed exactly once.
  bool file_action_open = false;
  // Where the walk of a section that a run-time failure broke off goes on when the section is
  // installed again.
  BrokenOffWalk broken_off_walk;
};

// Installs every file line of the section ("File1", "File2", ... up to the first missing
// number), each under its own install log action, and moves the progress bar after each (the
// dialog is repainted at most every kRepaintIntervalMilliseconds of copy_dialog.h, so that small
// files are not slowed down by painting; the file name it shows is always the current one). A
// file left out (the user chose Ignore, or the version installer refused it) gets a warning in
// the install log that names it. A line that cannot be read is a run-time failure (SetupError)
// for the caller: the file it belongs to is closed, and installing the section again goes on
// from that file. Every other failure is put to the user or passed over.
void InstallFileSection(session::Session& session, FileInstallState& files,
                        setupinfo::SetupInfoState& setup_info,
                        const diskspace::DiskSpaceState& disk, registry::RegistryState& registry,
                        registration::RegistrationState& registration, const std::string& section);

}  // namespace fileinstall
