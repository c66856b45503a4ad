#include "installer/fileinstall/copy_steps.h"

#include "installer/fileinstall/file_install.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/box_styles.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace fileinstall {

Choice AskAbortRetryIgnore(session::Session& session, const std::string& text,
                           const std::string& title) {
  int answer = session::ShowLoggedMessage(session, text, session::kAbortRetryIgnoreBox, title);
  if (answer == IDIGNORE) return Choice::kIgnore;
  if (answer != IDRETRY) session::QuitSetup(session, session.copy_form, session::kExitAbort);
  return Choice::kTryAgain;
}

void OpenFileAction(session::Session& session, FileInstallState& files, const std::string& key,
                    const std::string& path) {
  // On Windows NT the file's first change comes after the temporary copy's action has begun
  // (or a directory's it makes): one flush takes both BEGINs to the disk. On Windows 95 the
  // empty destination comes first.
  if (text::IsWindowsNT())
    session::NewLogActionBeforeInner(session, key, session::ActionData(path));
  else
    session::NewLogAction(session, key, session::ActionData(path));
  files.file_action_open = true;
}

void CommitFileAction(session::Session& session, FileInstallState& files) {
  if (!files.file_action_open) return;
  // Cleared first, so that a commit that throws is not followed by an abort of the same action.
  files.file_action_open = false;
  session::CommitLogAction(session);
}

void AbortFileAction(session::Session& session, FileInstallState& files) {
  if (!files.file_action_open) return;
  files.file_action_open = false;
  session::AbortLogAction(session);
}

std::string LongDirectoryOf(FileInstallState& files, const std::string& directory) {
  auto known = files.long_directories.find(directory);
  if (known != files.long_directories.end()) return known->second;
  try {
    std::string long_form = text::LongPathOf(directory);
    text::AddPathSeparator(long_form);
    files.long_directories.emplace(directory, long_form);
    return long_form;
  } catch (const platform::SetupError&) {
    return directory;
  }
}

bool IsFilePresent(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<WIN32_FIND_DATAA> FileEntryOf(const std::string& path) {
  WIN32_FIND_DATAA entry;
  // FindFirstFile would take these as wildcards: "C:\APP\*.DLL" would give the entry of whichever
  // file matched first.
  if (path.find_first_of("*?") != std::string::npos) return std::nullopt;
  platform::UniqueFind find(FindFirstFileA(path.c_str(), &entry));
  if (!find || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return entry;
}

void EndWithFailure(session::Session& session) {
  session::QuitSetup(session, session.copy_form, session::kExitFailure);
  // QuitSetup can return, as when the user declines to leave; this call keeps the [[noreturn]]
  // promise.
  platform::EndProgram(session::kExitFailure);
}

}  // namespace fileinstall
