/*
 * Gives the packager its file and folder access through POSIX calls and the standard library.
 * Questions about files answer with nothing or false when the system reports an error, while
 * writing, dating and making folders throw PackagerError.
 */
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "installer/text/path_text.h"
#include "packager/disk_folder.h"
#include "packager/packager_error.h"

namespace packager {

std::optional<FileFacts> FactsOfFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::tm day{};
  ::gmtime_r(&status.st_mtime, &day);
  // The tm structure counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
  return FileFacts{status.st_size, {day.tm_year + 1900, day.tm_mon + 1, day.tm_mday}};
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool HasEntries(const std::string& folder) {
  std::error_code error;
  // On an error is_empty answers false, so a folder that cannot be listed counts as having
  // entries.
  return IsFolder(folder) && !std::filesystem::is_empty(folder, error);
}

std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  for (const std::filesystem::directory_entry& entry : entries)
    if (text::SameIgnoringCase(entry.path().filename().string(), name))
      return entry.path().string();
  return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test matters: the last buffered bytes may only be written now, and a
  // failure sets the stream's state. A failed open is still visible there too.
  file.close();
  if (!file) throw PackagerError("cannot write " + path);
}

void SetFileDate(const std::string& path, const setupinfo::LineDate& date) {
  std::tm noon{};
  noon.tm_year = date.year - 1900;
  noon.tm_mon = date.month - 1;
  noon.tm_mday = date.day;
  noon.tm_hour = 12;
  // The first value is the access time, the second the time of the last change.
  timeval times[2] = {{::timegm(&noon), 0}, {::timegm(&noon), 0}};
  if (::utimes(path.c_str(), times) != 0) throw PackagerError("cannot date " + path);
}

void MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // A plain file already at the path is caught by asking for a folder afterwards.
  if (error || !IsFolder(path)) throw PackagerError("cannot make the folder " + path);
}

}  // namespace packager
