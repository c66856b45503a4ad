#include "installer/diskspace/disk_space.h"

#include <windows.h>

#include <climits>
#include <functional>

#include "installer/diskspace/drive_table.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/file_line_reader.h"
#include "installer/setupinfo/path_checks.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace diskspace {
namespace {

constexpr int kCalculationFailed = 400;
constexpr int kAllocationUnitUnknown = 419;
constexpr int kTemporaryDriveNotReady = 447;
constexpr int kFreeSpaceUnknown = 600;

// Asking about a drive makes it current for a moment; the whole current directory comes back
// afterwards, because relative destination directories are read against it.
class CurrentDirectoryKept {
 public:
  CurrentDirectoryKept() : directory_(text::CurrentDirectory()) {}
  CurrentDirectoryKept(const CurrentDirectoryKept&) = delete;
  CurrentDirectoryKept& operator=(const CurrentDirectoryKept&) = delete;
  ~CurrentDirectoryKept() {
    if (!directory_.empty()) platform::Services().SetCurrentDirectoryA(directory_.c_str());
  }

 private:
  std::string directory_;
};

// One figure of a drive from the toolkit call, which answers for the current drive; -1 and
// a logged box (message_number followed by the drive) when it cannot be had.
std::int32_t DriveFigure(session::Session& session, const std::string& drive,
                         const std::function<long()>& toolkit_call, int message_number) {
  std::string asked = DriveToAsk(drive);
  std::int32_t figure = -1;
  try {
    CurrentDirectoryKept kept;
    std::string failure;
    if (!platform::Services().SetCurrentDirectoryA(asked.c_str())) {
      failure = platform::SystemErrorText(GetLastError());
    } else if (text::SameIgnoringCase(text::CurrentDirectory().substr(0, 2), asked)) {
      long answer = toolkit_call();
      // A 0 is an answer (a full disk) only when the toolkit says it succeeded.
      DWORD error = answer == 0 ? GetLastError() : ERROR_SUCCESS;
      if (error != ERROR_SUCCESS)
        failure = platform::SystemErrorText(error);
      else if (answer >= 0)
        figure = static_cast<std::int32_t>(answer);
    }
    if (figure == -1)
      session::ShowLoggedMessage(
          session, failure + session.two_line_feeds + session::LoadMessage(message_number) + asked,
          MB_OK | MB_ICONEXCLAMATION, session.setup_title);
  } catch (const platform::SetupError&) {
    // Asking about a drive never fails its caller: a box that cannot be shown leaves the
    // figure as it is.
  }
  return figure;
}

// The entry of the destination directory's drive, added with its figures when the drive is
// met for the first time; 0 for a network destination, whose space cannot be asked for.
std::size_t EntryOfDestination(session::Session& session, DiskSpaceState& disk,
                               const std::string& directory) {
  if (!HasDriveLetter(directory)) return 0;
  std::size_t entry = DriveEntryNumber(disk, directory[0]);
  if (entry != 0) return entry;
  std::int32_t free_space = DriveFreeSpace(session, directory);
  std::int32_t allocation_unit = DriveAllocationUnit(session, directory);
  return AddDriveEntry(disk, directory[0], free_space, allocation_unit);
}

// The length of the file as it is on disk; 0 when there is none. A file too long for a count
// takes all the space a new file could need.
std::int32_t ExistingFileLength(const std::string& path) {
  if (!text::IsExistingFile(path)) return 0;
  WIN32_FIND_DATAA found;
  platform::UniqueFind listing(FindFirstFileA(path.c_str(), &found));
  if (!listing) return 0;
  if (found.nFileSizeHigh != 0 || found.nFileSizeLow > static_cast<DWORD>(INT_MAX)) return INT_MAX;
  return static_cast<std::int32_t>(found.nFileSizeLow);
}

std::string UpperCaseEnvironmentValue(const char* name) {
  DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) return "";
  std::string value(needed, '\0');
  DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  if (length == 0 || length >= needed) return "";
  value.resize(length);
  CharUpperBuffA(value.data(), length);
  return value;
}

// The calculation cannot go on: the installation ends.
[[noreturn]] void EndWithCalculationFailure(session::Session& session,
                                            const std::string& description) {
  session::ShowLoggedMessage(
      session, description + session.two_line_feeds + session::LoadMessage(kCalculationFailed),
      MB_OK | MB_ICONSTOP, session.message_title);
  forms::Form* status =
      session.status_window && session.status_window->loaded() ? session.status_window : nullptr;
  session::QuitSetup(session, status, session::kExitFailure);
  platform::EndProgram(session::kExitFailure);
}

}  // namespace

void ResetDiskSpaceTables(session::Session& session, DiskSpaceState& disk) {
  disk.drive_list.clear();
  disk.drives.clear();
  disk.total_copy_size = 0;

  disk.temporary_directory = UpperCaseEnvironmentValue("TMP");
  if (disk.temporary_directory.empty()) disk.temporary_directory = UpperCaseEnvironmentValue("TEMP");
  // Without either variable there is no temporary directory: a lone backslash would name the
  // root of whatever drive is current at the time of the copy.
  if (disk.temporary_directory.empty()) return;
  text::AddPathSeparator(disk.temporary_directory);

  if (!setupinfo::CheckDriveReady(session, disk.temporary_directory,
                                  session::LoadMessage(kTemporaryDriveNotReady))) {
    disk.temporary_directory.clear();
    return;
  }
  // A temporary directory on a network path is kept, without an entry to check its space.
  if (HasDriveLetter(disk.temporary_directory))
    AddDriveEntry(disk, disk.temporary_directory[0],
                  DriveFreeSpace(session, disk.temporary_directory),
                  DriveAllocationUnit(session, disk.temporary_directory));
}

void AddSectionSpaceNeeds(session::Session& session, DiskSpaceState& disk,
                          setupinfo::SetupInfoState& setup_info, registry::RegistryState& registry,
                          const std::string& section) {
  try {
    SectionCarry carry;
    setupinfo::FileRecord record;
    for (int n = 1; setupinfo::ReadFileLine(session, setup_info, registry, section, n, record);
         ++n) {
      FileLineSpace line;
      line.has_directory = !record.destination_directory.empty();
      line.split = record.split;
      if (line.has_directory) {
        line.entry = EntryOfDestination(session, disk, record.destination_directory);
        line.size = record.size;
        line.existing_size =
            ExistingFileLength(record.destination_directory + record.destination_name);
      }
      AddFileLineSpace(disk, carry, line);
    }
  } catch (const platform::SetupError& failure) {
    EndWithCalculationFailure(session, failure.description());
  }
}

bool ReviewDiskSpace(session::Session& session, DiskSpaceState& disk) {
  try {
    return ReviewDriveTable(disk, [&] { return ShowDiskSpaceDialog(session, disk); });
  } catch (const platform::SetupError& failure) {
    EndWithCalculationFailure(session, failure.description());
  }
}

std::int32_t RoundToAllocationUnit(const DiskSpaceState& disk, std::int32_t size,
                                   const std::string& path) {
  std::size_t entry = path.empty() ? 0 : DriveEntryNumber(disk, path[0]);
  return RoundedForEntry(disk, entry, size);
}

std::int32_t DriveFreeSpace(session::Session& session, const std::string& drive) {
  return DriveFigure(session, drive, platform::Toolkit().DISKSPACEFREE, kFreeSpaceUnknown);
}

std::int32_t DriveAllocationUnit(session::Session& session, const std::string& drive) {
  return DriveFigure(session, drive, platform::Toolkit().AllocUnit, kAllocationUnitUnknown);
}

}  // namespace diskspace
