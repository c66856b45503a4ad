#pragma once
// Taking the before-images of an action on this machine (before_image.h has the pure part).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/before_image.h"

namespace platform {

// What the action of this key and data is about to change, as it is now. A file that exists is
// copied into backup_folder (made when needed) as "<action id>.BAK"; when the copy cannot be
// made (the file is held open by another program, the disk is full), its image has no backup.
// That fails nothing: the installer's own retry of a held file must stay possible, and a file
// without a backup is kept by a rollback, never deleted.
std::vector<BeforeImage> CaptureBeforeImages(const std::string& key, const std::string& data,
                                             const std::string& backup_folder,
                                             std::uint32_t action_id);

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
