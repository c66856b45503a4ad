#pragma once
// Before-images: what a logged action found before it changed anything, written by the toolkit's
// NewAction as BEFORE records inside the action and read back by the removal program. Pure code;
// the capture on a real machine is before_image_capture.h. The fields are documented in
// docs/install-log-format.md.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class BeforeKind {
  kFile,       // a file: absent, or present with its attributes, times, size and backup copy
  kDirectory,  // a directory: absent or present
  kKey,        // a registry key (full name from the hive): absent or present
  kValue,      // a registry value: absent, or present with its type and data
  // A Program Manager group (path: its name) and item (path: its group, value_name: its
  // title): absent, present, or unknown when the server did not say.
  kProgManGroup,
  kProgManItem,
  // An entry of a profile (INI) file (path: the file, section, value_name: its key): absent,
  // or present with its value as the system's profile reader gives it.
  kProfileEntry,
};

struct FileTimes {
  std::uint64_t created = 0;  // FILETIME values, 100 ns units since 1601
  std::uint64_t accessed = 0;
  std::uint64_t written = 0;
  bool operator==(const FileTimes&) const = default;
};

struct BeforeImage {
  BeforeKind kind = BeforeKind::kFile;
  std::string path;        // file or directory path; full key name for kKey and kValue
  std::string section;     // kProfileEntry
  std::string value_name;  // kValue; the title for kProgManItem; the key for kProfileEntry
  bool existed = false;
  // kProgManGroup, kProgManItem: no server said whether it was there (existed is false then).
  bool unknown = false;
  // kFile, when it existed: the copy taken before the change; empty when none could be taken
  // (then the file can be kept, never put back).
  std::uint32_t attributes = 0;
  FileTimes times;
  std::uint64_t size = 0;
  std::string backup;
  // kFile: the digest (content_digest.h) of the backup copy in a before-image, of the file
  // itself in an installed image; empty when there is none (no copy, or a log older than 1.2).
  std::string digest;
  // kValue, when it existed; kProfileEntry keeps its value in value_data.
  std::uint32_t value_type = 0;
  std::string value_data;  // raw bytes

  bool operator==(const BeforeImage&) const = default;
};

// The fields of a BEFORE record after its action id, and back. Decoding answers nothing for
// fields that do not make a before-image of a known kind.
// Where the copies of the files that a log's actions replace go: the folder beside the log that
// logging started on, named after it, and in it the copies of each action's files, named after
// its id: "<id>.BAK" for its first file, "<id>.<n>.BAK" for its n-th (a Program Manager item's
// links in two Programs folders).
std::string BackupFolderOf(const std::string& log_path);
std::string BackupFileName(const std::string& backup_folder, std::uint32_t action_id,
                           std::size_t file_number = 1);
// True when the backup is one of BackupFileName's names for the action (letter case ignored).
bool IsBackupFileName(std::string_view backup, std::string_view backup_folder,
                      std::uint32_t action_id);

std::vector<std::string> EncodeBeforeImage(const BeforeImage& image);
std::optional<BeforeImage> DecodeBeforeImage(const std::vector<std::string>& fields);

// Installed images (INSTALLED records): what an action left behind, so that the removal program
// touches it only while it is still that. A file gives its size and digest (kept in size and
// digest); a value is absent, or present with its type and data. Directories and keys have none.
std::vector<std::string> EncodeInstalledImage(const BeforeImage& image);
std::optional<BeforeImage> DecodeInstalledImage(const std::vector<std::string>& fields);

// True when the two images are of the same thing: kind, path, section and value name.
bool SameSubject(const BeforeImage& a, const BeforeImage& b);

// The fields of action data: values in double quotes joined by a comma and a blank, split at
// the first joins into at most most_fields values (two, or three for a profile entry's file,
// section and key). Data without the quotes is taken as one value as it stands. Values are not
// escaped, so a value before the last holding the three bytes `", "` would be split there; no
// path or key name holds them, and the installer logs no profile entry whose section does.
std::vector<std::string> SplitActionData(std::string_view data, std::size_t most_fields = 2);

// The path a file action names: its one field, or the directory and name of two fields.
std::string FileActionPath(std::string_view data);

// A registry key name that starts with one of the four hives' names ("HKEY_LOCAL_MACHINE\A\B"):
// the hive's predefined handle value (0x80000000 and up) and the path below it.
struct HiveAndPath {
  std::uint32_t hive;
  std::string path;
};
std::optional<HiveAndPath> SplitKeyName(std::string_view full_name);

// Where Windows keeps the reference counts of shared files, one value per file's long path.
inline constexpr char kSharedCountsKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// What an action of a given key is about to change, before the machine is looked at.
enum class SubjectKind {
  kFile,          // path
  kSharedFile,    // path: the file, and its count under kSharedCountsKey
  kDirectory,     // path
  kKey,           // full key name
  kValue,         // full key name and value name
  kShellFolder,   // folder name below the Start menu's Programs folder
  kShellLink,     // folder name and link name
  kProgManGroup,  // group name
  kProgManItem,   // group name and item title
  // profile file, section and key: the file (imaged without a copy: the entry's own image
  // puts the entry back), then the entry
  kProfileEntry,
};
struct BeforeSubject {
  SubjectKind kind;
  std::string name;
  std::string second;      // the value name, the link name, the item title or the section
  std::string third = {};  // a profile entry's key
  bool operator==(const BeforeSubject&) const = default;
};
// Nothing for the keys whose change is not a thing found on the machine (self-registration)
// and for keys the toolkit does not know.
std::vector<BeforeSubject> BeforeSubjectsOf(std::string_view key, std::string_view data);
// What an action of a given key leaves that the removal program must find unchanged before it
// acts on it: the value a "RegValue" action wrote, the entry a "ProfileEntry" action wrote, the
// file a self-registration registered.
std::vector<BeforeSubject> InstalledSubjectsOf(std::string_view key, std::string_view data);

// Lower-case hexadecimal of bytes, and back (nothing for odd length or another byte).
std::string HexOfBytes(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::string_view hex);

}  // namespace platform
