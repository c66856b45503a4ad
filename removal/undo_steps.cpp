#include "removal/undo_steps.h"

#include <windows.h>

#include <cstdint>

#include "installer/platform/before_image_capture.h"
#include "installer/platform/profile_entry.h"
#include "installer/platform/registry_value.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/registration/remote_server_value.h"
#include "installer/registry/registry_number.h"
#include "removal/progman_steps.h"
#include "removal/removal_texts.h"

namespace removal {
namespace {

using platform::BeforeImage;
using platform::BeforeKind;
using platform::UniqueRegKey;

using Outcome = std::optional<std::string>;

Outcome Failure(DWORD error) { return platform::SystemErrorText(error); }

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

HKEY HiveHandle(std::uint32_t hive) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(hive)); }

// Opens a key by its full name; the error when it cannot be opened.
LONG OpenKey(const std::string& full_name, REGSAM access, UniqueRegKey& key) {
  std::optional<platform::HiveAndPath> split = platform::SplitKeyName(full_name);
  if (!split) return ERROR_BAD_PATHNAME;
  return RegOpenKeyExA(HiveHandle(split->hive), split->path.c_str(), 0, access, key.put());
}

// True when the key has a subkey or a value; false when it is empty or not there.
bool KeyHoldsAnything(const std::string& full_name) {
  UniqueRegKey key;
  if (OpenKey(full_name, KEY_READ, key) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return true;  // what cannot be looked into is not known to be empty
  return subkeys != 0 || values != 0;
}

bool FileMatches(const std::string& path, const BeforeImage& image) {
  WIN32_FIND_DATAA found;
  platform::UniqueFind find(FindFirstFileA(path.c_str(), &found));
  if (!find) return false;
  std::uint64_t size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
  return size == image.size &&
         platform::FileTimeNumber(found.ftLastWriteTime) == image.times.written;
}

// A file that was there before and has no copy to come back from stays as it is: no run can do
// better, and deleting it would lose it.
std::optional<Leftover> KeptWithoutBackup(const BeforeImage& image) {
  if (FileMatches(image.path, image)) return std::nullopt;
  if (image.backup.empty()) return Leftover{TextOf(TextId::kReasonNoBackup), true};
  if (GetFileAttributesA(image.backup.c_str()) == INVALID_FILE_ATTRIBUTES)
    return Leftover{TextOf(TextId::kReasonBackupMissing, {{"|1", image.backup}}), true};
  return Leftover{TextOf(TextId::kReasonBackupUnverified, {{"|1", image.backup}}), true};
}

// The value or profile entry as it is now, as an image of it.
BeforeImage ValueNow(const BeforeImage& of) {
  BeforeImage now = of;
  now.existed = false;
  if (of.kind == BeforeKind::kProfileEntry) {
    std::optional<std::string> value =
        platform::ProfileEntryValue(of.path, of.section, of.value_name);
    now.existed = value.has_value();
    now.value_data = value.value_or("");
    return now;
  }
  UniqueRegKey key;
  DWORD type = 0;
  if (OpenKey(of.path, KEY_QUERY_VALUE, key) == ERROR_SUCCESS &&
      platform::QueryRegistryValue(key.get(), of.value_name, type, now.value_data) ==
          ERROR_SUCCESS) {
    now.existed = true;
    now.value_type = type;
  }
  return now;
}

bool SameValue(const BeforeImage& a, const BeforeImage& b) {
  return a.existed == b.existed &&
         (!a.existed || (a.value_type == b.value_type && a.value_data == b.value_data));
}

// At an uninstall, a value or profile entry the installation wrote goes back to what it was
// only while it still holds what the installation wrote: whoever changed it since wants it so.
// One already put back (by an earlier run) needs nothing.
std::optional<Leftover> ChangedSinceInstalled(const UndoStep& step) {
  BeforeImage now = ValueNow(step.image);
  if (SameValue(now, step.image) || SameValue(now, *step.installed)) return std::nullopt;
  return Leftover{
      TextOf(step.image.kind == BeforeKind::kProfileEntry ? TextId::kReasonEntryChanged
                                                          : TextId::kReasonValueChanged),
      true};
}

// The file at the path is the one the installation registered: the size and digest of its
// INSTALLED record.
bool IsTheRegisteredFile(const UndoStep& step) {
  if (!step.installed || !step.installed->existed) return false;
  std::optional<platform::FileDigest> now = platform::DigestOfFile(step.path);
  return now && now->size == step.installed->size && now->digest == step.installed->digest;
}

// The copy is the one the installer saved: its size and digest are those on record. A log
// older than 1.2 gives no digest, so no copy it names can be shown to be that.
bool IsTheSavedCopy(const BeforeImage& image) {
  if (image.digest.empty()) return false;
  std::optional<platform::FileDigest> copy = platform::DigestOfFile(image.backup);
  return copy && copy->size == image.size && copy->digest == image.digest;
}

bool HasNoBackup(const BeforeImage& image) {
  return image.backup.empty() ||
         GetFileAttributesA(image.backup.c_str()) == INVALID_FILE_ATTRIBUTES;
}

Outcome PutBackFile(const BeforeImage& image) {
  if (!image.existed) return DeleteFileForGood(image.path);
  if (image.attributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  SetFileAttributesA(image.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!CopyFileA(image.backup.c_str(), image.path.c_str(), FALSE)) return Failure(GetLastError());
  SetFileAttributesA(image.path.c_str(), FILE_ATTRIBUTE_NORMAL);
  {
    platform::UniqueFile file(CreateFileA(image.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Failure(GetLastError());
    FILETIME created = platform::FileTimeOfNumber(image.times.created);
    FILETIME accessed = platform::FileTimeOfNumber(image.times.accessed);
    FILETIME written = platform::FileTimeOfNumber(image.times.written);
    if (!SetFileTime(file.get(), &created, &accessed, &written)) return Failure(GetLastError());
  }
  if (!SetFileAttributesA(image.path.c_str(), image.attributes)) return Failure(GetLastError());
  return std::nullopt;
}

Outcome RemoveDirectoryIfThere(const std::string& path) {
  if (RemoveDirectoryA(path.c_str())) return std::nullopt;
  DWORD error = GetLastError();
  if (IsMissing(error)) return std::nullopt;
  if (error == ERROR_DIR_NOT_EMPTY) return TextOf(TextId::kReasonDirectoryNotEmpty);
  return Failure(error);
}

// A key the installation made goes once its own subkeys and values have gone (they are undone
// first, newest first); CarryOut keeps one that still holds anything.
Outcome PutBackKey(const BeforeImage& image) {
  if (image.existed) return std::nullopt;
  std::optional<platform::HiveAndPath> split = platform::SplitKeyName(image.path);
  if (!split || split->path.empty()) return Failure(ERROR_BAD_PATHNAME);
  LONG result = RegDeleteKeyA(HiveHandle(split->hive), split->path.c_str());
  if (result == ERROR_SUCCESS || IsMissing(static_cast<DWORD>(result))) return std::nullopt;
  return Failure(static_cast<DWORD>(result));
}

Outcome PutBackValue(const BeforeImage& image) {
  UniqueRegKey key;
  if (!image.existed) {
    LONG opened = OpenKey(image.path, KEY_SET_VALUE, key);
    if (IsMissing(static_cast<DWORD>(opened))) return std::nullopt;
    if (opened != ERROR_SUCCESS) return Failure(static_cast<DWORD>(opened));
    LONG result = RegDeleteValueA(key.get(), image.value_name.c_str());
    if (result == ERROR_SUCCESS || IsMissing(static_cast<DWORD>(result))) return std::nullopt;
    return Failure(static_cast<DWORD>(result));
  }
  std::optional<platform::HiveAndPath> split = platform::SplitKeyName(image.path);
  if (!split) return Failure(ERROR_BAD_PATHNAME);
  DWORD disposition = 0;
  LONG result = RegCreateKeyExA(HiveHandle(split->hive), split->path.c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, key.put(), &disposition);
  if (result != ERROR_SUCCESS) return Failure(static_cast<DWORD>(result));
  result = RegSetValueExA(key.get(), image.value_name.c_str(), 0, image.value_type,
                          reinterpret_cast<const BYTE*>(image.value_data.data()),
                          static_cast<DWORD>(image.value_data.size()));
  return result == ERROR_SUCCESS ? std::nullopt : Failure(static_cast<DWORD>(result));
}

// An entry that is as the image says needs nothing: deleting one that is not there would have
// the system's profile writer make an empty file.
Outcome PutBackProfileEntry(const BeforeImage& image) {
  if (SameValue(ValueNow(image), image)) return std::nullopt;
  if (WritePrivateProfileStringA(image.section.c_str(), image.value_name.c_str(),
                                 image.existed ? image.value_data.c_str() : nullptr,
                                 image.path.c_str()))
    return std::nullopt;
  return Failure(platform::LastErrorOr(ERROR_WRITE_FAULT));
}

// A profile file the installation made goes once its entries have gone; one that holds entries
// the installation did not make stays with them, in a rollback too.
std::optional<Leftover> RemoveMadeProfileFile(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (platform::ProfileFileHoldsEntries(path))
    return Leftover{TextOf(TextId::kReasonProfileFileNotEmpty), true};
  if (Outcome failed = DeleteFileForGood(path)) return Leftover{*failed};
  return std::nullopt;
}

// A component is loaded as its registration loaded it: the DLLs it needs are looked for in its
// own directory first.
Outcome CallServerEntry(const std::string& path, const char* entry_name, TextId failed) {
  platform::ScopedOleInit ole;
  platform::UniqueLibrary library(
      LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return TextOf(failed, {{"|1", *Failure(GetLastError())}});
  using Entry = HRESULT(STDAPICALLTYPE*)();
  auto entry =
      reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library.get(), entry_name)));
  if (!entry) return TextOf(failed, {{"|1", std::string("no ") + entry_name}});
  HRESULT result = entry();
  if (FAILED(result)) {
    return TextOf(failed,
                  {{"|1", std::string(entry_name) + " answered " + std::to_string(result)}});
  }
  return std::nullopt;
}

// Runs the command line to its end in a window of the given show style; the system's text of
// the failure when it cannot be started.
Outcome RunToItsEnd(std::string line, WORD show_style) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show_style;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return Failure(GetLastError());
  }
  platform::UniqueKernelHandle process_handle(process.hProcess);
  platform::UniqueKernelHandle thread_handle(process.hThread);
  WaitForSingleObject(process_handle.get(), INFINITE);
  return std::nullopt;
}

Outcome RunServer(const std::string& path, const char* switch_text, TextId failed) {
  Outcome not_run = RunToItsEnd("\"" + path + "\" " + switch_text, SW_SHOWNORMAL);
  if (not_run) return TextOf(failed, {{"|1", *not_run}});
  return std::nullopt;
}

// The remote-registration tool is found by name on the search path, as the installer ran it,
// and works out of sight. What it says of its work is not judged, as the installer does not.
Outcome RunRemoteRegistrationTool(const std::string& registration_file) {
  Outcome not_run =
      RunToItsEnd(registration::RemoteUnregistrationCommand(registration_file), SW_HIDE);
  if (not_run)
    return TextOf(TextId::kReasonToolNotRun,
                  {{"|1", registration::kRemoteRegistrationTool}, {"|2", *not_run}});
  return std::nullopt;
}

// A shared file's count as it is kept: the users it names and the type it is kept in.
struct SharedCount {
  DWORD users = 1;
  DWORD type = REG_DWORD;
};

// The count in the open key, read as the installer reads it (registry::RegistryNumberOf); a
// file without a count that reads as a number has 1 user, this installation. A count below 0
// names no user.
SharedCount CountIn(HKEY counts, const std::string& value_name) {
  SharedCount count;
  DWORD type = 0;
  std::string data;
  if (platform::QueryRegistryValue(counts, value_name, type, data) != ERROR_SUCCESS) return count;
  std::optional<std::int32_t> number = registry::RegistryNumberOf(type, data);
  if (!number) return count;
  count.users = *number > 0 ? static_cast<DWORD>(*number) : 0;
  count.type = type;
  return count;
}

DWORD SharedUsers(const std::string& value_name) {
  UniqueRegKey key;
  if (OpenKey(platform::kSharedCountsKey, KEY_QUERY_VALUE, key) != ERROR_SUCCESS) return 1;
  return CountIn(key.get(), value_name).users;
}

// A component that is gone needs no unregistering; a shared one that other programs still
// count on keeps its registration. Only the file the installation registered is loaded or
// started, or handed to the remote-registration tool: any other file at that path is somebody
// else's, and stays as it is. The tool learns from the registration file what to take back,
// so a remote server whose file is gone stays registered.
std::optional<Leftover> Unregister(const UndoStep& step) {
  const bool remote = step.kind == StepKind::kUnregisterRemote;
  if (!remote && GetFileAttributesA(step.path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  if (!step.value_name.empty() && SharedUsers(step.value_name) > 1) return std::nullopt;
  if (!IsTheRegisteredFile(step))
    return Leftover{TextOf(remote ? TextId::kReasonNotTheRegisteredRemoteFile
                                  : TextId::kReasonNotTheRegisteredFile),
                    true};
  Outcome failed =
      remote ? RunRemoteRegistrationTool(step.path)
      : step.kind == StepKind::kUnregisterDll
          ? CallServerEntry(step.path, "DllUnregisterServer", TextId::kReasonUnregisterFailed)
          : RunServer(step.path, "/UNREGSERVER", TextId::kReasonUnregisterFailed);
  if (failed) return Leftover{*failed};
  return std::nullopt;
}

// The count this removal sets: one below the count now, or what an earlier run recorded when
// it has set that already (the count is it) or was killed before setting it (one above it).
// Any other recorded count (the count changed since) is not used.
DWORD LoweredCount(DWORD count, const std::optional<std::uint32_t>& count_set) {
  if (count_set && (*count_set == count || *count_set + 1 == count)) return *count_set;
  return count > 0 ? count - 1 : 0;
}

std::optional<Leftover> LowerSharedCount(const UndoStep& step, const SharedFileQuestion& may_remove,
                                         const CountRecord& record_count) {
  UniqueRegKey key;
  LONG opened = OpenKey(platform::kSharedCountsKey, KEY_QUERY_VALUE | KEY_SET_VALUE, key);
  if (opened != ERROR_SUCCESS && !IsMissing(static_cast<DWORD>(opened))) {
    return Leftover{*Failure(static_cast<DWORD>(opened))};
  }
  SharedCount count = key ? CountIn(key.get(), step.value_name) : SharedCount{};
  DWORD lowered = LoweredCount(count.users, step.count_set);
  if (lowered != step.count_set) {
    if (std::optional<std::string> failed = record_count(lowered))
      return Leftover{TextOf(TextId::kReasonCountNotRecorded, {{"|1", *failed}})};
  }
  if (lowered > 0) {
    // In the form it is kept in: a program that reads only that form still finds its count.
    std::string data = registry::RegistryNumberData(count.type, lowered);
    LONG result = RegSetValueExA(key.get(), step.value_name.c_str(), 0, count.type,
                                 reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size()));
    if (result == ERROR_SUCCESS) return std::nullopt;
    return Leftover{*Failure(static_cast<DWORD>(result))};
  }
  // The last user goes. The file goes too only when this installation brought it and the user
  // agrees; if it cannot be deleted, its count stays, so that a second run asks again.
  bool there = GetFileAttributesA(step.path.c_str()) != INVALID_FILE_ATTRIBUTES;
  bool removed = false;
  if (there && !step.existed_before && may_remove(step.path)) {
    if (Outcome failed = DeleteFileForGood(step.path)) return Leftover{*failed};
    removed = true;
  }
  if (key) {
    LONG result = RegDeleteValueA(key.get(), step.value_name.c_str());
    if (result != ERROR_SUCCESS && !IsMissing(static_cast<DWORD>(result))) {
      return Leftover{*Failure(static_cast<DWORD>(result))};
    }
  }
  // One that was there before the installation is no news; one it brought is worth a word.
  if (there && !removed && !step.existed_before) {
    return Leftover{TextOf(TextId::kKeptSharedFile), true};
  }
  return std::nullopt;
}

TextId ReasonText(Reason reason) {
  switch (reason) {
    case Reason::kUnreadableImage: return TextId::kReasonUnreadableImage;
    case Reason::kRemoteNotRegisteredAgain:
      return TextId::kReasonRemoteNotRegisteredAgain;
    case Reason::kSystemFile: return TextId::kReasonSystemFile;
    case Reason::kForeignBackup:
      return TextId::kReasonForeignBackup;
    case Reason::kProgManNotTold:
      return TextId::kReasonProgManNotTold;
    case Reason::kProgManReplaced:
      return TextId::kReasonProgManReplaced;
    default: return TextId::kReasonNoBeforeImage;
  }
}

Outcome CarryOutOther(const UndoStep& step) {
  switch (step.kind) {
    case StepKind::kRegisterDll:
      return CallServerEntry(step.path, "DllRegisterServer", TextId::kReasonRegisterFailed);
    case StepKind::kRegisterExe:
      return RunServer(step.path, "/REGSERVER", TextId::kReasonRegisterFailed);
    case StepKind::kRemoveEmptyDirectory: return RemoveDirectoryIfThere(step.path);
    case StepKind::kCannotUndo:
    case StepKind::kRemoveMadeProfileFile:
    case StepKind::kUnregisterDll:
    case StepKind::kUnregisterExe:
    case StepKind::kUnregisterRemote:
    case StepKind::kLowerSharedCount:
    case StepKind::kDeleteProgManItem:
    case StepKind::kDeleteProgManGroup:
      break;
    case StepKind::kPutBack:
      switch (step.image.kind) {
        case BeforeKind::kFile: return PutBackFile(step.image);
        case BeforeKind::kDirectory:
          return step.image.existed ? std::nullopt : RemoveDirectoryIfThere(step.image.path);
        case BeforeKind::kKey: return PutBackKey(step.image);
        case BeforeKind::kValue: return PutBackValue(step.image);
        case BeforeKind::kProfileEntry:
          return PutBackProfileEntry(step.image);
        // The plan makes its own steps of these (kDeleteProgMan...).
        case BeforeKind::kProgManGroup:
        case BeforeKind::kProgManItem:
          break;
      }
  }
  return std::nullopt;
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Outcome DeleteFileForGood(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesA(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  if (DeleteFileA(path.c_str())) return std::nullopt;
  DWORD error = GetLastError();
  if (IsMissing(error)) return std::nullopt;
  SetFileAttributesA(path.c_str(), attributes);
  return Failure(error);
}

std::optional<Leftover> CarryOut(const UndoStep& step, RemovalMode mode,
                                 const SharedFileQuestion& may_remove,
                                 const CountRecord& record_count) {
  if (step.kind == StepKind::kLowerSharedCount)
    return LowerSharedCount(step, may_remove, record_count);
  if (IsUnregistration(step)) return Unregister(step);
  if (step.kind == StepKind::kDeleteProgManItem) return DeleteProgManItem(step);
  if (step.kind == StepKind::kDeleteProgManGroup) return DeleteProgManGroup(step);
  if (step.kind == StepKind::kRemoveMadeProfileFile) return RemoveMadeProfileFile(step.path);
  // No run can do more for these: they are told, and the log need not stay for them.
  if (step.kind == StepKind::kCannotUndo) return Leftover{TextOf(ReasonText(step.reason)), true};
  const BeforeImage& image = step.image;
  if (step.kind == StepKind::kPutBack && image.kind == BeforeKind::kFile && image.existed &&
      !(image.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      (HasNoBackup(image) || !IsTheSavedCopy(image))) {
    return KeptWithoutBackup(image);
  }
  if (mode == RemovalMode::kUninstall && step.kind == StepKind::kPutBack &&
      (image.kind == BeforeKind::kValue || image.kind == BeforeKind::kProfileEntry) &&
      step.installed) {
    if (std::optional<Leftover> changed = ChangedSinceInstalled(step)) return changed;
  }
  // What another program put into a key the installation made is not this installation's to
  // take: the key stays with it, in a rollback too.
  if (step.kind == StepKind::kPutBack && image.kind == BeforeKind::kKey && !image.existed &&
      KeyHoldsAnything(image.path)) {
    return Leftover{TextOf(TextId::kReasonKeyNotEmpty), true};
  }
  Outcome failed = CarryOutOther(step);
  if (!failed) return std::nullopt;
  // After an uninstall, a directory the installation made may hold the user's own files: it
  // stays, and that is no failure. A rollback must leave the machine as it was.
  bool users_directory =
      mode == RemovalMode::kUninstall && IsDirectory(step.path) &&
      (step.kind == StepKind::kRemoveEmptyDirectory ||
       (step.kind == StepKind::kPutBack && step.image.kind == BeforeKind::kDirectory));
  return Leftover{*failed, users_directory};
}

}  // namespace removal
