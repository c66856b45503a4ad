#include "installer/platform/before_image_capture.h"

#include "installer/platform/registry_value.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

namespace platform {
namespace {

HKEY HiveHandle(std::uint32_t hive) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(hive)); }

// The key opened for reading, or none when it does not exist (or cannot be read).
UniqueRegKey OpenKeyForReading(const std::string& full_name) {
  UniqueRegKey key;
  std::optional<HiveAndPath> split = SplitKeyName(full_name);
  if (!split) return key;
  if (RegOpenKeyExA(HiveHandle(split->hive), split->path.c_str(), 0, KEY_READ, key.put()) !=
      ERROR_SUCCESS) {
    key.reset();
  }
  return key;
}

BeforeImage ImageOf(BeforeKind kind, const std::string& path) {
  BeforeImage image;
  image.kind = kind;
  image.path = path;
  return image;
}

BeforeImage KeyImage(const std::string& full_name) {
  BeforeImage image = ImageOf(BeforeKind::kKey, full_name);
  image.existed = static_cast<bool>(OpenKeyForReading(full_name));
  return image;
}

BeforeImage ValueImage(const std::string& key_name, const std::string& value_name) {
  BeforeImage image = ImageOf(BeforeKind::kValue, key_name);
  image.value_name = value_name;
  UniqueRegKey key = OpenKeyForReading(key_name);
  if (!key) return image;
  DWORD type = 0;
  if (QueryRegistryValue(key.get(), value_name, type, image.value_data) != ERROR_SUCCESS)
    return image;
  image.existed = true;
  image.value_type = type;
  return image;
}

BeforeImage DirectoryImage(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  BeforeImage image = ImageOf(BeforeKind::kDirectory, path);
  image.existed = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  return image;
}

// FindFirstFile rather than GetFileAttributesEx, which Windows NT 3.51 lacks.
BeforeImage FileImage(const std::string& path, const std::string& backup) {
  BeforeImage image = ImageOf(BeforeKind::kFile, path);
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return image;
  WIN32_FIND_DATAA found;
  UniqueFind find(FindFirstFileA(path.c_str(), &found));
  if (!find) return image;
  image.existed = true;
  image.attributes = found.dwFileAttributes;
  image.times = {FileTimeNumber(found.ftCreationTime), FileTimeNumber(found.ftLastAccessTime),
                 FileTimeNumber(found.ftLastWriteTime)};
  image.size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return image;  // kept, never put back
  if (std::optional<std::string> digest = TakeBackup(path, backup)) {
    image.backup = backup;
    image.digest = std::move(*digest);
  }
  return image;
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
    SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(backup.c_str());
    return std::nullopt;
  }
  return copied->digest;
}

std::vector<BeforeImage> CaptureInstalledImages(const std::string& key, const std::string& data) {
  std::vector<BeforeImage> images;
  for (const BeforeSubject& subject : InstalledSubjectsOf(key, data)) {
    if (subject.kind == SubjectKind::kValue) {
      images.push_back(ValueImage(subject.name, subject.second));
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

std::vector<BeforeImage> CaptureBeforeImages(const std::string& key, const std::string& data,
                                             const std::string& backup_folder,
                                             std::uint32_t action_id) {
  std::vector<BeforeImage> images;
  std::string backup = BackupFileName(backup_folder, action_id);
  for (const BeforeSubject& subject : BeforeSubjectsOf(key, data)) {
    switch (subject.kind) {
      case SubjectKind::kFile: images.push_back(FileImage(subject.name, backup)); break;
      case SubjectKind::kSharedFile:
        images.push_back(FileImage(subject.name, backup));
        images.push_back(ValueImage(kSharedCountsKey, toolkit::LongPathOrSame(subject.name)));
        break;
      case SubjectKind::kDirectory: images.push_back(DirectoryImage(subject.name)); break;
      case SubjectKind::kKey: images.push_back(KeyImage(subject.name)); break;
      case SubjectKind::kValue: images.push_back(ValueImage(subject.name, subject.second)); break;
      case SubjectKind::kShellFolder:
        for (const std::string& level : toolkit::ShellFolderLevelPaths(subject.name)) {
          images.push_back(DirectoryImage(level));
        }
        break;
      case SubjectKind::kShellLink: {
        std::string link = toolkit::ShellLinkPath(subject.name, subject.second);
        if (!link.empty()) images.push_back(FileImage(link, backup));
        break;
      }
    }
  }
  return images;
}

}  // namespace platform
