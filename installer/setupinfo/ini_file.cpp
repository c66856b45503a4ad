#include "installer/setupinfo/ini_file.h"

#include <windows.h>

#include "installer/platform/setup_error.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/setupinfo/merge_line.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace setupinfo {
namespace {

// Reads a text file a block at a time and hands it out line by line. A line ends at CR LF,
// a lone CR or a lone LF; the last line needs no ending.
class TextLineReader {
 public:
  // Throws SetupError when the file cannot be opened for reading.
  explicit TextLineReader(const std::string& path)
      : path_(path),
        file_(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file_)
      throw platform::SetupError(platform::kErrorFileNotFound,
                                 "The file \"" + path + "\" cannot be opened for reading");
  }

  // The next line; false at the end of the file. Throws SetupError when reading fails.
  bool Next(std::string& line) {
    line.clear();
    char c;
    if (!NextChar(c)) return false;
    if (skip_line_feed_ && c == '\n' && !NextChar(c)) return false;
    skip_line_feed_ = false;
    do {
      if (c == '\r' || c == '\n') {
        skip_line_feed_ = c == '\r';
        return true;
      }
      line += c;
    } while (NextChar(c));
    return true;
  }

 private:
  bool NextChar(char& c) {
    if (next_ == filled_) {
      DWORD got = 0;
      if (!::ReadFile(file_.get(), block_, sizeof block_, &got, nullptr))
        throw platform::SetupError(platform::kErrorFileNotFound,
                                   "The file \"" + path_ + "\" cannot be read");
      next_ = 0;
      filled_ = got;
      if (got == 0) return false;
    }
    c = block_[next_++];
    return true;
  }

  std::string path_;
  platform::UniqueFile file_;
  char block_[4096];
  DWORD next_ = 0;
  DWORD filled_ = 0;
  // The last line ended in CR: a LF right after it belongs to that ending.
  bool skip_line_feed_ = false;
};

void ShowPlainMessage(const char* text, const char* title) {
  platform::Services().MessageBoxA(nullptr, text, title, MB_OK);
}

void MergeEntries(const std::string& target, const std::string& merge_file) {
  TextLineReader reader(merge_file);
  std::string section;
  std::string line;
  while (reader.Next(line)) {
    std::optional<IniEntry> entry = MergeEntryOf(line, section);
    if (!entry || !ReadIniValue(target, entry->section, entry->key).empty()) continue;
    // Like every profile write of the installer, its result is not checked.
    platform::Services().WritePrivateProfileStringA(entry->section.c_str(), entry->key.c_str(),
                                                    entry->value.c_str(), target.c_str());
  }
}

}  // namespace

std::string ReadIniValue(const std::string& file, const std::string& section,
                         const std::string& key) {
  std::string buffer(kIniValueBufferSize, ' ');
  DWORD count = platform::Services().GetPrivateProfileStringA(
      section.c_str(), key.c_str(), "", buffer.data(), kIniValueBufferSize, file.c_str());
  // The count is taken as signed: a reader that answers a negative count found nothing.
  if (static_cast<LONG>(count) <= 0) return "";
  return WithoutTrailingBlanks(TextBeforeNul(buffer));
}

void MergeIniFile(const std::string& target, const std::string& merge_file) {
  if (!IsExistingFile(merge_file)) {
    ShowPlainMessage("Merge file does not exist", "Bug");
    return;
  }
  try {
    if (!IsExistingFile(target)) {
      // Fails rather than replaces, should something unreadable stand at the target path.
      if (!::CopyFileA(merge_file.c_str(), target.c_str(), TRUE))
        throw platform::SetupError(platform::kErrorPathNotFound,
                                   "\"" + merge_file + "\" cannot be copied to \"" + target + "\"");
      return;
    }
    MergeEntries(target, merge_file);
  } catch (const platform::SetupError&) {
    ShowPlainMessage("Cannot Merge Ini Entries", "Setup");
  }
}

}  // namespace setupinfo
