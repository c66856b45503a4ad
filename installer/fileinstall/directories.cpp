#include "installer/fileinstall/directories.h"

#include <windows.h>

#include <functional>

#include "installer/fileinstall/directory_levels.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/session/box_styles.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_text.h"

namespace fileinstall {
namespace {

constexpr int kCouldNotCreateDirectory = 407;
constexpr char kCannotCreateQuietly[] =
    "Error While Attempting to Create Directories on Destination Drive.";
constexpr char kCreateByHand[] = "Try to create the following directory manualy after installation:";

std::string WithSeparator(const std::string& path) {
  std::string directory = path;
  text::AddPathSeparator(directory);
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

// Makes the directory under the hourglass; when that fails, one plain message asks the user to
// make it by hand after the installation, which goes on.
bool MadeOrAskedForByHand(session::Session& session, const std::string& path,
                          const std::function<bool(const std::string& directory)>& make) {
  session::SetBusyPointer(session, forms::kHourglassPointer);
  std::string directory = WithSeparator(path);
  bool made = make(directory);
  if (!made) {
    const std::string& line_feed = session.line_feed;
    session::ShowMessageBox(
        std::string(kCannotCreateQuietly) + line_feed + kCreateByHand + line_feed + directory,
        MB_OK | MB_ICONEXCLAMATION, session.application_title);
  }
  session::SetBusyPointer(session, forms::kDefaultPointer);
  return made;
}

}  // namespace

bool EnsureDirectoryPath(session::Session& session, const std::string& path, bool offer_ignore) {
  while (!CreateDirectoryLogged(session, path)) {
    int answer = session::ShowLoggedMessage(
        session, session::LoadMessage(kCouldNotCreateDirectory) + session.line_feed + path,
        offer_ignore ? session::kAbortRetryIgnoreBox : session::kRetryCancelBox,
        session.message_title);
    if (answer == IDRETRY) continue;
    if (answer == IDIGNORE && offer_ignore) return false;
    // Abort, Cancel, and a box that could not be shown at all: leaving is asked for, and
    // when the user declines, the directory is tried again.
    session::QuitSetup(session, session.copy_form, session::kExitAbort);
  }
  return true;
}

bool CreateDirectoryLogged(session::Session& session, const std::string& path) {
  for (const std::string& level : LevelsOf(path).levels) {
    if (IsDirectory(level)) continue;
    // The action is in the log before the directory is on the disk.
    session::NewLogAction(session, session::kCreateDir, session::ActionData(level));
    if (!CreateDirectoryA(level.c_str(), nullptr)) {
      session::WriteLogError(session, session::LoadMessage(kCouldNotCreateDirectory) + " " + level);
      session::AbortLogAction(session);
      return false;
    }
    session::CommitLogAction(session);
  }
  return true;
}

bool CreatePathQuietly(session::Session& session, const std::string& path) {
  return MadeOrAskedForByHand(session, path, [](const std::string& directory) {
    return MakeLevelsInTurn(LevelsOf(directory));
  });
}

bool CreateDirectoryLoggedQuietly(session::Session& session, const std::string& path) {
  return MadeOrAskedForByHand(session, path, [&session](const std::string& directory) {
    return CreateDirectoryLogged(session, directory);
  });
}

}  // namespace fileinstall
