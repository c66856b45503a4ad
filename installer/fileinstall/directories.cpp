#include "installer/fileinstall/directories.h"

#include <windows.h>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/fileinstall/directory_levels.h"
#include "installer/installlog/install_log.h"
#include "installer/messages/box_styles.h"
#include "installer/messages/messages.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/setupinfo/path_text.h"

namespace fileinstall {
namespace {

constexpr int kCouldNotCreateDirectory = 407;
constexpr char kCannotCreateQuietly[] =
    "Error While Attempting to Create Directories on Destination Drive.";
constexpr char kCreateByHand[] = "Try to create the following directory manualy after installation:";

std::string WithSeparator(const std::string& path) {
  std::string directory = path;
  setupinfo::AddPathSeparator(directory);
  return directory;
}

DirectoryLevels LevelsOf(const std::string& path) {
  // The full form, so that a relative path is made where it points and every logged level is
  // a full path that the removal program can find.
  return DirectoryLevelsOf(platform::toolkit::FullPathOrSame(WithSeparator(path)));
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes each level inside the one before it, the root first made current; the deepest
// level stays current.
bool MakeLevelsInTurn(const DirectoryLevels& walk) {
  if (!SetCurrentDirectoryA(walk.root.c_str())) return false;
  for (const std::string& level : walk.levels) {
    if (!CreateDirectoryA(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
    if (!SetCurrentDirectoryA(level.c_str())) return false;
  }
  return true;
}

}  // namespace

bool EnsureDirectoryPath(Setup& setup, const std::string& path, bool offer_ignore) {
  while (!CreateDirectoryLogged(setup, path)) {
    int answer = messages::ShowLoggedMessage(
        setup, messages::LoadMessage(kCouldNotCreateDirectory) + setup.messages.line_feed + path,
        offer_ignore ? messages::kAbortRetryIgnoreBox : messages::kRetryCancelBox,
        setup.messages.message_title);
    if (answer == IDRETRY) continue;
    if (answer == IDIGNORE && offer_ignore) return false;
    // Abort, Cancel, and a box that could not be shown at all: leaving is asked for, and
    // when the user declines, the directory is tried again.
    driver::QuitSetup(setup, setup.copy_form, driver::kExitAbort);
  }
  return true;
}

bool CreateDirectoryLogged(Setup& setup, const std::string& path) {
  for (const std::string& level : LevelsOf(path).levels) {
    if (IsDirectory(level)) continue;
    // The action is in the log before the directory is on the disk.
    installlog::NewLogAction(setup, installlog::kCreateDir, installlog::ActionData(level));
    if (!CreateDirectoryA(level.c_str(), nullptr)) {
      installlog::WriteLogError(setup, messages::LoadMessage(kCouldNotCreateDirectory) + " " + level);
      installlog::AbortLogAction(setup);
      return false;
    }
    installlog::CommitLogAction(setup);
  }
  return true;
}

bool CreatePathQuietly(Setup& setup, const std::string& path) {
  messages::SetBusyPointer(setup, forms::kHourglassPointer);
  std::string directory = WithSeparator(path);
  bool made = MakeLevelsInTurn(LevelsOf(directory));
  if (!made) {
    const std::string& line_feed = setup.messages.line_feed;
    messages::ShowMessageBox(
        std::string(kCannotCreateQuietly) + line_feed + kCreateByHand + line_feed + directory,
        MB_OK | MB_ICONEXCLAMATION, setup.driver.application_title);
  }
  messages::SetBusyPointer(setup, forms::kDefaultPointer);
  return made;
}

}  // namespace fileinstall
