#include "installer/fileinstall/copy_steps.h"

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/installlog/install_log.h"
#include "installer/messages/box_styles.h"
#include "installer/messages/messages.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace fileinstall {

Choice AskAbortRetryIgnore(Setup& setup, const std::string& text, const std::string& title) {
  int answer = messages::ShowLoggedMessage(setup, text, messages::kAbortRetryIgnoreBox, title);
  if (answer == IDIGNORE) return Choice::kIgnore;
  if (answer != IDRETRY) driver::QuitSetup(setup, setup.copy_form, driver::kExitAbort);
  return Choice::kTryAgain;
}

void OpenFileAction(Setup& setup, const std::string& key, const std::string& path) {
  installlog::NewLogAction(setup, key, installlog::ActionData(path));
  setup.files.file_action_open = true;
}

void CommitFileAction(Setup& setup) {
  if (!setup.files.file_action_open) return;
  setup.files.file_action_open = false;
  installlog::CommitLogAction(setup);
}

void AbortFileAction(Setup& setup) {
  if (!setup.files.file_action_open) return;
  setup.files.file_action_open = false;
  installlog::AbortLogAction(setup);
}

std::string LongDirectoryOf(const std::string& directory) {
  try {
    std::string long_form = setupinfo::LongPathOf(directory);
    setupinfo::AddPathSeparator(long_form);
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
  if (path.find_first_of("*?") != std::string::npos) return std::nullopt;
  platform::UniqueFind find(FindFirstFileA(path.c_str(), &entry));
  if (!find || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return entry;
}

void EndWithFailure(Setup& setup) {
  driver::QuitSetup(setup, setup.copy_form, driver::kExitFailure);
  platform::EndProgram(driver::kExitFailure);
}

}  // namespace fileinstall
