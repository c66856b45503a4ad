#include "installer/setupinfo/ini_file.h"

#include <windows.h>

#include <vector>

#include "installer/platform/before_image.h"
#include "installer/platform/forms.h"
#include "installer/platform/indexed_profile_reader.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/text_line_reader.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/install_log.h"
#include "installer/setupinfo/merge_line.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

// Plain and unlogged, but through the stand-in as every box is, so that an unattended run
// answers it instead of waiting for a person.
void ShowPlainMessage(const char* text, const char* title) { forms::ShowMessageBox(text, title, MB_OK); }

// The action data of the entry, or nothing when its fields would not split back as they are (a
// section holding the three bytes `", "`): an action that named another entry would have the
// removal program put back the wrong one.
std::optional<std::string> EntryActionData(const std::string& file, const std::string& section,
                                           const std::string& key) {
  std::string data = session::ActionData(file, section, key);
  if (platform::SplitActionData(data, 3) == std::vector<std::string>{file, section, key})
    return data;
  return std::nullopt;
}

// The entries of the merge file, in their order.
std::vector<IniEntry> MergeEntriesOf(const std::string& merge_file) {
  platform::TextLineReader reader(merge_file);
  std::vector<IniEntry> entries;
  std::string section;
  std::string line;
  while (reader.Next(line))
    if (std::optional<IniEntry> entry = MergeEntryOf(line, section)) entries.push_back(*entry);
  return entries;
}

void MergeEntries(session::Session& session, const std::string& target,
                  const std::string& merge_file) {
  for (const IniEntry& entry : MergeEntriesOf(merge_file))
    if (ReadIniValue(target, entry.section, entry.key).empty())
      WriteIniValueLogged(session, target, entry.section, entry.key, entry.value);
}

// The copy brings every entry of the merge file at once: each is on record, committed, before
// the copy is made (as a registry file's values are before the registry editor merges them),
// and what the copy left is recorded once it is made. A merge file without any entry has
// nothing to add; one with an entry the log cannot name is merged entry by entry instead, so
// that nothing comes unrecorded.
void CopyOntoMissingTarget(session::Session& session, const std::string& target,
                           const std::string& merge_file) {
  std::vector<std::string> entry_data;
  for (const IniEntry& entry : MergeEntriesOf(merge_file)) {
    std::optional<std::string> data = EntryActionData(target, entry.section, entry.key);
    if (!data) return MergeEntries(session, target, merge_file);
    entry_data.push_back(std::move(*data));
  }
  if (entry_data.empty()) return;
  std::vector<session::LoggedAction> actions;
  for (const std::string& data : entry_data) {
    session::NewLogAction(session, session::kProfileEntry, data);
    actions.push_back(session::LastLogAction(session::kProfileEntry, data));
    session::CommitLogAction(session);
  }
  // Fails rather than replaces, should something unreadable stand at the target path.
  const BOOL copied = ::CopyFileA(merge_file.c_str(), target.c_str(), TRUE);
  const DWORD error = GetLastError();
  // The copy keeps the merge file's time: the reader's copy of the target must go.
  platform::ForgetProfileFile(target);
  if (!copied)
    throw platform::SetupError(platform::kErrorPathNotFound,
                               "\"" + merge_file + "\" cannot be copied to \"" + target + "\"",
                               error);
  for (const session::LoggedAction& action : actions) session::RecordInstalled(session, action);
}

}  // namespace

std::string ReadIniValue(const std::string& file, const std::string& section,
                         const std::string& key) {
  std::string buffer(kIniValueBufferSize, ' ');
  DWORD count = platform::Services().GetPrivateProfileStringA(
      section.c_str(), key.c_str(), "", buffer.data(), kIniValueBufferSize, file.c_str());
  // The count is taken as signed: a reader that answers a negative count found nothing.
  if (static_cast<LONG>(count) <= 0) return "";
  return ValueAsRead(text::TextBeforeNul(buffer));
}

void WriteIniValueLogged(session::Session& session, const std::string& file,
                         const std::string& section, const std::string& key,
                         const std::string& value) {
  std::optional<std::string> data = EntryActionData(file, section, key);
  if (!data) {
    session::WriteLogWarning(session, "The entry '" + key + "' of the section [" + section +
                                          "] of " + file +
                                          " cannot be put on record, so it is not written.");
    return;
  }
  session::NewLogAction(session, session::kProfileEntry, *data);
  // Like every profile write of the installer, its result is not checked.
  platform::Services().WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                                  file.c_str());
  session::CommitLogAction(session);
}

void MergeIniFile(session::Session& session, const std::string& target,
                  const std::string& merge_file) {
  if (!text::IsExistingFile(merge_file)) {
    ShowPlainMessage("Merge file does not exist", "Bug");
    return;
  }
  try {
    if (!text::IsExistingFile(target)) return CopyOntoMissingTarget(session, target, merge_file);
    MergeEntries(session, target, merge_file);
  } catch (const platform::SetupError&) {
    ShowPlainMessage("Cannot Merge Ini Entries", "Setup");
  }
}

}  // namespace setupinfo
