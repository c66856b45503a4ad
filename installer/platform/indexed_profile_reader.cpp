#include "installer/platform/indexed_profile_reader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "installer/platform/profile_index.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

namespace platform {
namespace {

// A file's size and last-write time, as the reader last saw them.
struct Stamp {
  DWORD size_low = 0;
  DWORD size_high = 0;
  FILETIME written{};
};

// What the reader keeps of one file.
struct FileCopy {
  Stamp stamp;
  // Null for a file handed to the system's reader (one with a byte-order mark, or too big).
  std::unique_ptr<ProfileIndex> index;
};

// What the reader keeps for the whole run.
struct Copies {
  Copies() { ::InitializeCriticalSection(&lock); }
  Copies(const Copies&) = delete;
  Copies& operator=(const Copies&) = delete;

  CRITICAL_SECTION lock;
  // By full path in upper case.
  std::map<std::string, FileCopy> files;
  // Tests: stamps asked through a handle, as on Windows NT 3.51 (AskFileStampsByOpening).
  bool stamps_by_opening = false;
};

Copies& TheCopies() {
  // Never destroyed: a reader may still be asked while the process ends.
  static Copies* copies = new Copies;
  return *copies;
}

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { ::EnterCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { ::LeaveCriticalSection(&lock_); }

 private:
  CRITICAL_SECTION& lock_;
};

// A full path: a drive's root ("C:\") or a share ("\\server\..."). Anything else the system
// resolves in its own way (a bare name in the Windows directory).
bool IsFullPath(const char* file) {
  if (file[0] == '\\' && file[1] == '\\') return true;
  const char letter = file[0];
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return is_letter && file[1] == ':' && (file[2] == '\\' || file[2] == '/');
}

// The file's key among the copies: its full path without "." and "..", in upper case.
std::string KeyOf(const char* file) {
  char full[MAX_PATH * 2];
  LPSTR name_part = nullptr;
  DWORD length = ::GetFullPathNameA(file, sizeof full, full, &name_part);
  std::string key = length > 0 && length < sizeof full ? std::string(full, length) : file;
  if (!key.empty()) ::CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

// Opens the file for reading, as the system's reader must; sharing everything, so that no
// writer is kept out. Windows NT 3.51 may not take FILE_SHARE_DELETE: it is then left out.
UniqueFile OpenForReading(const char* file) {
  HANDLE handle = ::CreateFileA(file, GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_INVALID_PARAMETER)
    handle = ::CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return UniqueFile(handle);
}

using AttributesEx = BOOL(WINAPI*)(LPCSTR, GET_FILEEX_INFO_LEVELS, LPVOID);

// GetFileAttributesExA where the system has it (from Windows NT 4.0 on): it asks without
// opening the file, some ten times faster under Wine than opening it, which the speed of the
// whole reader rests on. Windows NT 3.51 lacks it; there the file is opened.
AttributesEx AttributesExFunction() {
  static const AttributesEx function = reinterpret_cast<AttributesEx>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetFileAttributesExA")));
  return function;
}

std::optional<Stamp> StampOfOpen(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return Stamp{info.nFileSizeLow, info.nFileSizeHigh, info.ftLastWriteTime};
}

// The stamp of a file, not of a folder; nothing when there is no such file. Where it is asked
// through a handle, that handle is kept in opened, for the read that may follow.
std::optional<Stamp> StampOf(const char* file, bool by_opening, UniqueFile& opened) {
  if (AttributesEx attributes_ex = by_opening ? nullptr : AttributesExFunction()) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!attributes_ex(file, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return Stamp{data.nFileSizeLow, data.nFileSizeHigh, data.ftLastWriteTime};
  }
  opened = OpenForReading(file);
  if (!opened) return std::nullopt;
  return StampOfOpen(opened.get());
}

bool operator==(const Stamp& a, const Stamp& b) {
  return a.size_low == b.size_low && a.size_high == b.size_high &&
         a.written.dwLowDateTime == b.written.dwLowDateTime &&
         a.written.dwHighDateTime == b.written.dwHighDateTime;
}

// The file's copy, read again when its size or time changed; null when the file cannot be
// read (it is not there, or it is a folder, or another program holds it shut when it is read).
const FileCopy* CurrentCopy(const char* file) {
  Copies& copies = TheCopies();
  const std::string key = KeyOf(file);
  auto found = copies.files.find(key);
  UniqueFile handle;
  std::optional<Stamp> stamp = StampOf(file, copies.stamps_by_opening, handle);
  if (!stamp) {
    if (found != copies.files.end()) copies.files.erase(found);
    return nullptr;
  }
  if (found != copies.files.end() && found->second.stamp == *stamp) return &found->second;
  if (found != copies.files.end()) copies.files.erase(found);

  if (!handle) {
    handle = OpenForReading(file);
    if (!handle) return nullptr;
    // The stamp of what is read: the file may have changed since it was asked.
    stamp = StampOfOpen(handle.get());
    if (!stamp) return nullptr;
  }
  FileCopy copy;
  copy.stamp = *stamp;
  // A file bigger than any profile file is left to the system's reader.
  constexpr DWORD kLargestIndexed = 64u << 20;
  if (stamp->size_high == 0 && stamp->size_low <= kLargestIndexed) {
    std::string bytes;
    bytes.reserve(stamp->size_low);
    if (ReadOpenFileInBlocks(handle.get(), [&bytes](std::string_view block) {
          bytes += block;
          return true;
        }))
      return nullptr;
    // A file that changed while it was read is read again at the next question.
    if (bytes.size() != stamp->size_low) copy.stamp.size_low = ~stamp->size_low;
    if (!HasByteOrderMark(bytes)) copy.index = std::make_unique<ProfileIndex>(bytes);
  }
  return &copies.files.insert_or_assign(key, std::move(copy)).first->second;
}

// True where the system's ANSI code page has one byte a character, as the index reads its
// files. In a code page of two-byte characters a second byte may be a letter, a '[' or a ']',
// which the system's reader, reading the file as characters, does not take as such.
bool IsSingleByteCodePage() {
  static const bool single_byte = [] {
    CPINFO info{};
    return ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
  }();
  return single_byte;
}

}  // namespace

DWORD IndexedGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer,
                                     DWORD size, LPCSTR file) {
  if (!section || !key || !file || !IsFullPath(file) || !IsSingleByteCodePage())
    return ::GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
  Copies& copies = TheCopies();
  {
    Locked locked(copies.lock);
    const FileCopy* copy = CurrentCopy(file);
    if (!copy || copy->index) {
      const std::string* value = copy ? copy->index->Find(section, key) : nullptr;
      std::string_view text = value ? std::string_view(*value) : DefaultText(fallback);
      return static_cast<DWORD>(AnswerInto(text, buffer, size));
    }
  }
  return ::GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
}

BOOL WritePrivateProfileStringForgetting(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  BOOL written = ::WritePrivateProfileStringA(section, key, value, file);
  DWORD error = ::GetLastError();
  if (file) ForgetProfileFile(file);
  ::SetLastError(error);
  return written;
}

void AskFileStampsByOpening(bool by_opening) {
  Copies& copies = TheCopies();
  Locked locked(copies.lock);
  copies.stamps_by_opening = by_opening;
}

void ForgetProfileFile(const std::string& file) {
  Copies& copies = TheCopies();
  Locked locked(copies.lock);
  copies.files.erase(KeyOf(file.c_str()));
  // A name without a full path is the system's to resolve: in the Windows directory, where the
  // same file may have been read by its full path.
  if (!IsFullPath(file.c_str())) {
    char windows[MAX_PATH];
    UINT length = ::GetWindowsDirectoryA(windows, sizeof windows);
    if (length > 0 && length < sizeof windows)
      copies.files.erase(KeyOf((std::string(windows, length) + "\\" + file).c_str()));
  }
}

}  // namespace platform
