/*
 * Gives the packager its file and folder access through the Windows ANSI calls. Handles are held
 * by owners that close them on every way out, and a failed open becomes an empty owner. Questions
 * answer with nothing or false on failure; the functions that change the disk throw PackagerError.
 */
#include <windows.h>

#include <algorithm>
#include <memory>

#include "installer/text/path_text.h"
#include "packager/disk_folder.h"
#include "packager/packager_error.h"

namespace packager {
namespace {

struct FileCloser {
  void operator()(HANDLE file) const { ::CloseHandle(file); }
};
using OwnedFile = std::unique_ptr<void, FileCloser>;
struct FindCloser {
  void operator()(HANDLE find) const { ::FindClose(find); }
};
using OwnedFind = std::unique_ptr<void, FindCloser>;

OwnedFile OpenFile(const std::string& path, DWORD access, DWORD creation) {
  HANDLE file = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileA reports failure with INVALID_HANDLE_VALUE, which is not null. Turning it into null
  // lets callers test the owner itself and keeps CloseHandle from being called on it.
  return OwnedFile(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace

std::optional<FileFacts> FactsOfFile(const std::string& path) {
  WIN32_FIND_DATAA entry;
  OwnedFind find(::FindFirstFileA(path.c_str(), &entry));
  // A failed search also returns a value that is not null; releasing it empties the owner, so the
  // test below works and FindClose is not called.
  if (find.get() == INVALID_HANDLE_VALUE) find.release();
  if (!find || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  SYSTEMTIME day;
  if (!::FileTimeToSystemTime(&entry.ftLastWriteTime, &day)) return std::nullopt;
  // The high half must be widened before the shift, or its bits would be lost: high 1 and low 0
  // make 4294967296 bytes.
  std::int64_t size = (static_cast<std::int64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
  return FileFacts{size, {day.wYear, day.wMonth, day.wDay}};
}

bool IsFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  // The failure value has all bits set, the folder bit too, so it must be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasEntries(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  OwnedFind find(::FindFirstFileA((folder + "/*").c_str(), &entry));
  if (find.get() == INVALID_HANDLE_VALUE) find.release();
  if (!find) return false;
  do {
    std::string name = entry.cFileName;
    // Windows lists "." and ".." even in an empty folder, so only another name counts as an entry.
    if (name != "." && name != "..") return true;
  } while (::FindNextFileA(find.get(), &entry));
  return false;
}

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  // The system matches names without regard to case; a wildcard would match more.
  if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAA entry;
  OwnedFind find(::FindFirstFileA((folder + "/" + name).c_str(), &entry));
  if (find.get() == INVALID_HANDLE_VALUE) find.release();
  if (!find) return std::nullopt;
  // Returns the name as the disk spells it, which may differ in letter case from the one asked
  // for.
  return folder + "/" + entry.cFileName;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  OwnedFile file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return std::nullopt;
  std::string bytes;
  char block[65536];
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file.get(), block, sizeof block, &count, nullptr)) return std::nullopt;
    // A successful read of zero bytes marks the end of the file.
    if (count == 0) return bytes;
    bytes.append(block, count);
  }
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  OwnedFile file = OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS);
  std::size_t written = 0;
  while (file && written < bytes.size()) {
    DWORD count = 0;
    // WriteFile takes a 32-bit count, so the bytes go out in blocks of at most 1048576: 2500000
    // bytes take two full blocks and one of 402848. Empty content skips the loop and leaves an
    // empty file.
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
    if (!::WriteFile(file.get(), bytes.data() + written, wanted, &count, nullptr) || count == 0)
      break;
    written += count;
  }
  if (!file || written != bytes.size()) throw PackagerError("cannot write " + path);
}

void SetFileDate(const std::string& path, const setupinfo::LineDate& date) {
  SYSTEMTIME noon{};
  noon.wYear = static_cast<WORD>(date.year);
  noon.wMonth = static_cast<WORD>(date.month);
  noon.wDay = static_cast<WORD>(date.day);
  noon.wHour = 12;
  FILETIME time;
  OwnedFile file = OpenFile(path, GENERIC_WRITE, OPEN_EXISTING);
  if (!file || !::SystemTimeToFileTime(&noon, &time) ||
      !::SetFileTime(file.get(), nullptr, nullptr, &time))
    throw PackagerError("cannot date " + path);
}

void MakeFolders(const std::string& path) {
  if (IsFolder(path)) return;
  std::string parent = path.substr(0, path.find_last_of("/\\"));
  // Makes the missing folders from the top down. The recursion ends at a path without a separator,
  // where parent equals path, at a root, where parent is empty, and at a drive such as "C:".
  if (parent.size() < path.size() && !parent.empty() && parent.back() != ':') MakeFolders(parent);
  // Creation also fails when the folder exists by now, for instance after "out/" has made "out" as
  // its own parent, so only a path that is still no folder is an error.
  if (!::CreateDirectoryA(path.c_str(), nullptr) && !IsFolder(path))
    throw PackagerError("cannot make the folder " + path);
}

}  // namespace packager
