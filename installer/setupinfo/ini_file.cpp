#include "installer/setupinfo/ini_file.h"

#include <windows.h>

#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/text_line_reader.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/setupinfo/merge_line.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

// Plain and unlogged, but through the stand-in as every box is, so that an unattended run
// answers it instead of waiting for a person.
void ShowPlainMessage(const char* text, const char* title) { forms::ShowMessageBox(text, title, MB_OK); }

void MergeEntries(const std::string& target, const std::string& merge_file) {
  platform::TextLineReader reader(merge_file);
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
  return text::WithoutTrailingBlanks(text::TextBeforeNul(buffer));
}

void MergeIniFile(const std::string& target, const std::string& merge_file) {
  if (!text::IsExistingFile(merge_file)) {
    ShowPlainMessage("Merge file does not exist", "Bug");
    return;
  }
  try {
    if (!text::IsExistingFile(target)) {
      // Fails rather than replaces, should something unreadable stand at the target path.
      if (!::CopyFileA(merge_file.c_str(), target.c_str(), TRUE))
        throw platform::SetupError(platform::kErrorPathNotFound,
                                   "\"" + merge_file + "\" cannot be copied to \"" + target + "\"",
                                   GetLastError());
      return;
    }
    MergeEntries(target, merge_file);
  } catch (const platform::SetupError&) {
    ShowPlainMessage("Cannot Merge Ini Entries", "Setup");
  }
}

}  // namespace setupinfo
