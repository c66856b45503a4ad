#pragma once
// Taking the before-images of an action on this machine (before_image.h has the pure part).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/before_image.h"

namespace platform {

// Something an action is about to change that is there, or may be, but cannot be read: its
// before-image cannot be taken. Only a thing that Windows says is not there is imaged absent
// (it, or a directory or key above it, does not exist, or its name can name nothing:
// docs/install-log-format.md, section 4.1); any other failure of a read is this.
struct UnreadableSubject {
  DWORD error = ERROR_SUCCESS;  // the Windows error of the read
  // What could not be read, for a person: "The file C:\APP\A.DLL", "The value "N" of the
  // registry key HKEY_CURRENT_USER\Software\Q".
  std::string subject;
};

struct BeforeImageCapture {
  std::vector<BeforeImage> images;
  // When set, images is empty: an image taken of the other things would be no record of the
  // action, and a backup already copied for it has been deleted again.
  std::optional<UnreadableSubject> unreadable;
};

// What the action of this key and data is about to change, as it is now. A file that exists is
// copied into backup_folder (made when needed) under its BackupFileName; when the copy cannot be
// made (the file is held open by another program, the disk is full), its image has no backup.
// That fails nothing: the installer's own retry of a held file must stay possible, and a file
// without a backup is kept by a rollback, never deleted. What is looked at goes through the
// services table (windows_services.h): its registry reads, FindFirstFileA and
// GetFileAttributesA. A Program Manager group or item is asked of the PROGMAN server, each
// request waiting at most kProgManAnswerMilliseconds; no answer makes its image unknown.
//
// kAbsent is for an action on files that the caller has just found absent itself (it looked,
// or it renamed the file away): their images say absent without a second look, which on some
// file systems costs a search of the whole directory.
enum class FileLook { kLook, kAbsent };
BeforeImageCapture CaptureBeforeImages(const std::string& key, const std::string& data,
                                       const std::string& backup_folder, std::uint32_t action_id,
                                       FileLook files_look = FileLook::kLook);

// Copies the file to the backup path, making the backup folder when needed; the digest of the
// copy as it lies in the folder, or nothing when the copy cannot be made.
std::optional<std::string> TakeBackup(const std::string& path, const std::string& backup);

// What an action of this key and data has left behind, as it is now (before_image.h,
// InstalledSubjectsOf): the value as written, the registered file's size and digest.
std::vector<BeforeImage> CaptureInstalledImages(const std::string& key, const std::string& data);

inline std::uint64_t FileTimeNumber(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}
inline FILETIME FileTimeOfNumber(std::uint64_t number) {
  return {static_cast<DWORD>(number & 0xFFFFFFFFu), static_cast<DWORD>(number >> 32)};
}

}  // namespace platform
