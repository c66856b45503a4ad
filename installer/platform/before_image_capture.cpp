#include "installer/platform/before_image_capture.h"

#include "installer/platform/dde_conversation.h"
#include "installer/platform/profile_entry.h"
#include "installer/platform/progman_commands.h"
#include "installer/platform/registry_value.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"

namespace platform {
namespace {

HKEY HiveHandle(std::uint32_t hive) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(hive)); }

// A failed read as an image sees it: no failure when Windows says the thing is not there,
// which is what the image then records. It is not there when it, or a directory or key on the
// way to it, is missing, and when its name can name nothing: characters no name may hold, a
// name too long, a path that goes through a file (Wine answers ERROR_INVALID_NAME for that
// where Windows NT answers ERROR_PATH_NOT_FOUND or ERROR_DIRECTORY), a key path that starts
// with a backslash. Anything else (access denied, a sharing violation, a drive that is not
// ready) says nothing of what is there.
DWORD ReadFailure(LONG error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return ERROR_SUCCESS;
    default: return static_cast<DWORD>(error);
  }
}

// Opens the key for reading its values. ERROR_FILE_NOT_FOUND when it or a key above it does
// not exist, and for a name that starts with no hive's name, which no key has.
LONG OpenKeyForReading(const std::string& full_name, UniqueRegKey& key) {
  std::optional<HiveAndPath> split = SplitKeyName(full_name);
  if (!split) return ERROR_FILE_NOT_FOUND;
  LONG result = Services().RegOpenKeyExA(HiveHandle(split->hive), split->path.c_str(), 0,
                                         KEY_QUERY_VALUE, key.put());
  if (result != ERROR_SUCCESS) key.release();  // whatever the call left there is no key
  return result;
}

BeforeImage ImageOf(BeforeKind kind, const std::string& path, const std::string& value_name = "") {
  BeforeImage image;
  image.kind = kind;
  image.path = path;
  image.value_name = value_name;
  return image;
}

BeforeImage EntryImageOf(const BeforeSubject& subject) {
  BeforeImage image = ImageOf(BeforeKind::kProfileEntry, subject.name, subject.third);
  image.section = subject.second;
  return image;
}

// The entry as the system's profile reader gives it now.
void ReadEntryInto(BeforeImage& image) {
  std::optional<std::string> value = ProfileEntryValue(image.path, image.section, image.value_name,
                                                       Services().GetPrivateProfileStringA);
  image.existed = value.has_value();
  image.value_data = value.value_or("");
}

// Each of these fills in the image of the thing that the image names: ERROR_SUCCESS, or the
// error of a read that failed for another reason than the thing not being there (the image is
// then no record).
DWORD TakeKeyImage(BeforeImage& image) {
  UniqueRegKey key;
  LONG opened = OpenKeyForReading(image.path, key);
  image.existed = opened == ERROR_SUCCESS;
  return ReadFailure(opened);
}

DWORD TakeValueImage(BeforeImage& image) {
  UniqueRegKey key;
  LONG result = OpenKeyForReading(image.path, key);
  DWORD type = 0;
  std::string data;
  if (result == ERROR_SUCCESS)
    result =
        QueryRegistryValue(key.get(), image.value_name, type, data, Services().RegQueryValueExA);
  if (result != ERROR_SUCCESS) return ReadFailure(result);
  image.existed = true;
  image.value_type = type;
  image.value_data = std::move(data);
  return ERROR_SUCCESS;
}

DWORD TakeDirectoryImage(BeforeImage& image) {
  DWORD attributes = Services().GetFileAttributesA(image.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ReadFailure(LastErrorOr(ERROR_READ_FAULT));
  // A file of that name is no directory: the action's directory was not there.
  image.existed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return ERROR_SUCCESS;
}

// FindFirstFile rather than GetFileAttributesEx, which Windows NT 3.51 lacks. It answers
// ERROR_FILE_NOT_FOUND for a file missing from its directory and ERROR_PATH_NOT_FOUND for a
// file whose directory is missing (as GetFileAttributes answers for a directory). An empty
// backup path takes no copy.
DWORD TakeFileImage(BeforeImage& image, const std::string& backup) {
  // No file has a wildcard in its name, and FindFirstFile would take it for a pattern: "*" and
  // "?", and the "<", ">" and '"' that it reads as the wildcards of MS-DOS.
  if (image.path.empty() || image.path.find_first_of("*?<>\"") != std::string::npos)
    return ERROR_SUCCESS;
  // A name that is not there is told sooner by its attributes than by a search, which opens
  // the directory for each look; only a file that is there is searched for its details.
  if (Services().GetFileAttributesA(image.path.c_str()) == INVALID_FILE_ATTRIBUTES &&
      ReadFailure(LastErrorOr(ERROR_READ_FAULT)) == ERROR_SUCCESS)
    return ERROR_SUCCESS;
  WIN32_FIND_DATAA found;
  UniqueFind find(Services().FindFirstFileA(image.path.c_str(), &found));
  if (!find) return ReadFailure(LastErrorOr(ERROR_READ_FAULT));
  image.existed = true;
  image.attributes = found.dwFileAttributes;
  image.times = {FileTimeNumber(found.ftCreationTime), FileTimeNumber(found.ftLastAccessTime),
                 FileTimeNumber(found.ftLastWriteTime)};
  image.size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
  // A directory is kept by a rollback, never put back: it has no copy.
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || backup.empty()) return ERROR_SUCCESS;
  if (std::optional<std::string> digest = TakeBackup(image.path, backup)) {
    image.backup = backup;
    image.digest = std::move(*digest);
  }
  return ERROR_SUCCESS;
}

// What Program Manager answers to a request, each in a conversation of its own.
std::optional<std::string> ProgManAnswer(const std::string& item) {
  return RequestInOwnConversation(kProgManService, kProgManService, item,
                                  kProgManAnswerMilliseconds)
      .text;
}

void SetPresence(BeforeImage& image, std::optional<bool> there) {
  image.unknown = !there;
  image.existed = there.value_or(false);
}

// A group or item that no server tells of is unknown, which refuses nothing: without a server
// the installer's own commands make nothing either, and its steps go on.
void TakeProgManImage(BeforeImage& image) {
  std::optional<std::string> groups = ProgManAnswer(kProgManGroupsItem);
  if (!groups) return SetPresence(image, std::nullopt);
  const bool group_there = GroupListHolds(*groups, image.path);
  if (image.kind == BeforeKind::kProgManGroup || !group_there)
    return SetPresence(image, group_there);
  // A server that keeps groups as folders (Wine's) does not answer for a group's contents.
  std::optional<std::string> contents = ProgManAnswer(image.path);
  if (!contents) return SetPresence(image, std::nullopt);
  SetPresence(image, GroupContentsHoldItem(*contents, image.value_name));
}

// The system's profile reader answers its fallback for a file it cannot read as for an entry
// that is not there: the file is opened first, so that only a file that is not there (or a
// name that can name none) images its entries absent.
DWORD TakeProfileEntryImage(BeforeImage& image) {
  UniqueFile file(CreateFileA(image.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ReadFailure(LastErrorOr(ERROR_READ_FAULT));
  ReadEntryInto(image);
  return ERROR_SUCCESS;
}

DWORD TakeImage(BeforeImage& image, const std::string& backup) {
  switch (image.kind) {
    case BeforeKind::kFile: return TakeFileImage(image, backup);
    case BeforeKind::kDirectory: return TakeDirectoryImage(image);
    case BeforeKind::kKey: return TakeKeyImage(image);
    case BeforeKind::kValue: return TakeValueImage(image);
    case BeforeKind::kProfileEntry:
      return TakeProfileEntryImage(image);
    case BeforeKind::kProgManGroup:
    case BeforeKind::kProgManItem:
      TakeProgManImage(image);
      return ERROR_SUCCESS;
  }
  return ERROR_INVALID_FUNCTION;
}

// One thing an action is about to change, as an image that names it and holds nothing yet, and
// whether a file's image takes a copy of it.
struct Thing {
  BeforeImage image;
  bool copied = true;
};

// The things an action of this key and data is about to change.
std::vector<Thing> ThingsToImage(const std::string& key, const std::string& data) {
  std::vector<Thing> things;
  for (const BeforeSubject& subject : BeforeSubjectsOf(key, data)) {
    switch (subject.kind) {
      case SubjectKind::kFile:
        things.push_back(Thing{ImageOf(BeforeKind::kFile, subject.name)});
        break;
      case SubjectKind::kSharedFile:
        things.push_back(Thing{ImageOf(BeforeKind::kFile, subject.name)});
        things.push_back(Thing{
            ImageOf(BeforeKind::kValue, kSharedCountsKey, toolkit::LongPathOrSame(subject.name))});
        break;
      case SubjectKind::kDirectory:
        things.push_back(Thing{ImageOf(BeforeKind::kDirectory, subject.name)});
        break;
      case SubjectKind::kKey:
        things.push_back(Thing{ImageOf(BeforeKind::kKey, subject.name)});
        break;
      case SubjectKind::kValue:
        things.push_back(Thing{ImageOf(BeforeKind::kValue, subject.name, subject.second)});
        break;
      case SubjectKind::kShellFolder:
        for (const std::string& level : toolkit::ShellFolderLevelPaths(subject.name))
          things.push_back(Thing{ImageOf(BeforeKind::kDirectory, level)});
        break;
      case SubjectKind::kShellLink: {
        std::string link = toolkit::ShellLinkPath(subject.name, subject.second);
        if (!link.empty()) things.push_back(Thing{ImageOf(BeforeKind::kFile, link)});
        break;
      }
      // The group or item as the server tells of it, then what a shell of Start-menu folders
      // makes for it, so that the removal program undoes those first.
      case SubjectKind::kProgManGroup:
        things.push_back(Thing{ImageOf(BeforeKind::kProgManGroup, subject.name)});
        for (const std::string& folder : toolkit::ProgramGroupFolders(subject.name))
          things.push_back(Thing{ImageOf(BeforeKind::kDirectory, folder)});
        break;
      case SubjectKind::kProgManItem:
        things.push_back(Thing{ImageOf(BeforeKind::kProgManItem, subject.name, subject.second)});
        for (const std::string& link : toolkit::ProgramItemLinks(subject.name, subject.second))
          things.push_back(Thing{ImageOf(BeforeKind::kFile, link)});
        break;
      // Whether the file was there, so that a rollback can take away a file the installation
      // made; the entry's own image puts the entry back, so the file needs no copy.
      case SubjectKind::kProfileEntry:
        things.push_back(Thing{ImageOf(BeforeKind::kFile, subject.name), false});
        things.push_back(Thing{EntryImageOf(subject)});
        break;
    }
  }
  return things;
}

// What a person is told could not be read.
std::string SubjectText(const BeforeImage& image) {
  switch (image.kind) {
    case BeforeKind::kFile: return "The file " + image.path;
    case BeforeKind::kDirectory: return "The directory " + image.path;
    case BeforeKind::kKey: return "The registry key " + image.path;
    case BeforeKind::kValue:
      if (image.value_name.empty()) return "The default value of the registry key " + image.path;
      return "The value \"" + image.value_name + "\" of the registry key " + image.path;
    case BeforeKind::kProgManGroup:
      return "The Program Manager group " + image.path;
    case BeforeKind::kProgManItem:
      return "The item \"" + image.value_name + "\" of the Program Manager group " + image.path;
    case BeforeKind::kProfileEntry:
      return "The entry \"" + image.value_name + "\" of the section [" + image.section +
             "] of the file " + image.path;
  }
  return image.path;
}

void DeleteBackup(const std::string& backup) {
  SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(backup.c_str());
}

}  // namespace

std::optional<std::string> TakeBackup(const std::string& path, const std::string& backup) {
  std::string folder = backup.substr(0, backup.find_last_of('\\'));
  CreateDirectoryA(folder.c_str(), nullptr);
  if (!CopyFileA(path.c_str(), backup.c_str(), FALSE)) return std::nullopt;
  // The digest of what reached the folder, so that the removal program can tell this copy
  // from any other file put there later.
  std::optional<FileDigest> copied = DigestOfFile(backup);
  if (!copied) {
    DeleteBackup(backup);
    return std::nullopt;
  }
  return copied->digest;
}

std::vector<BeforeImage> CaptureInstalledImages(const std::string& key, const std::string& data) {
  std::vector<BeforeImage> images;
  for (const BeforeSubject& subject : InstalledSubjectsOf(key, data)) {
    if (subject.kind == SubjectKind::kValue) {
      // A value that cannot be read is on record as absent: the removal program then finds
      // it changed since, and leaves it as it is.
      BeforeImage image = ImageOf(BeforeKind::kValue, subject.name, subject.second);
      TakeValueImage(image);
      images.push_back(std::move(image));
    } else if (subject.kind == SubjectKind::kProfileEntry) {
      // An entry that cannot be read is on record as absent, like a value.
      BeforeImage image = EntryImageOf(subject);
      ReadEntryInto(image);
      images.push_back(std::move(image));
    } else if (subject.kind == SubjectKind::kFile) {
      BeforeImage image = ImageOf(BeforeKind::kFile, subject.name);
      // A file that cannot be read is on record as absent: nothing will be loaded from it.
      if (std::optional<FileDigest> file = DigestOfFile(subject.name)) {
        image.existed = true;
        image.size = file->size;
        image.digest = std::move(file->digest);
      }
      images.push_back(std::move(image));
    }
  }
  return images;
}

BeforeImageCapture CaptureBeforeImages(const std::string& key, const std::string& data,
                                       const std::string& backup_folder, std::uint32_t action_id,
                                       FileLook files_look) {
  BeforeImageCapture capture;
  std::size_t files = 0;
  for (Thing& thing : ThingsToImage(key, data)) {
    BeforeImage& image = capture.images.emplace_back(std::move(thing.image));
    if (files_look == FileLook::kAbsent && image.kind == BeforeKind::kFile) continue;
    const std::string backup = image.kind == BeforeKind::kFile && thing.copied
                                   ? BackupFileName(backup_folder, action_id, ++files)
                                   : std::string();
    if (DWORD error = TakeImage(image, backup)) {
      capture.unreadable = UnreadableSubject{error, SubjectText(image)};
      // The copy of a file imaged before this one belongs to no record.
      for (const BeforeImage& taken : capture.images)
        if (!taken.backup.empty()) DeleteBackup(taken.backup);
      capture.images.clear();
      break;
    }
  }
  return capture;
}

}  // namespace platform
