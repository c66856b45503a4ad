/*
 * Checks directories before the installation uses them: typed text becomes a full path, its drive
 * or share is tried, and the user is asked where the code cannot decide. ValidatePath runs
 * UsableDirectory and shows the refusal box; UsableDirectory goes through CheckDriveReady, which
 * repeats DriveReadError and shows NotReadyText until the listing works or the user gives up.
 * Empty text means refusal along that whole path. ConfirmDestination stands apart and keeps the
 * user's agreement in the session, where later calls find it.
 */
#include "installer/setupinfo/path_checks.h"

#include <windows.h>

#include <optional>

#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/path_check_text.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

// Numbers for session::LoadMessage. Some texts are two halves of one box: 302 and 303, 401 and
// 402, 428 and 429 have the path between them, while 449 takes it in place of "|1" and 450
// follows.
constexpr int kDestinationDirectory = 302;
constexpr int kCreateDirectoryQuestion = 303;
constexpr int kCannotReadDrive = 401;
constexpr int kCheckDriveDoor = 402;
constexpr int kSpecifiedDirectory = 428;
constexpr int kInvalidOrIncomplete = 429;
constexpr int kDirectoryMissing = 430;
constexpr int kInvalidDirectoryTitle = 431;
constexpr int kCannotReadNetworkPath = 449;
constexpr int kCheckNetworkPermission = 450;

// The Windows error that stops the listing of the path's drive or share; 0 when it can be read.
DWORD DriveReadError(const std::string& path) {
  std::optional<std::string> pattern = DriveListingPattern(path);
  if (!pattern) return ERROR_BAD_NETPATH;
  std::optional<int> drive = DriveNumberOf(path);
  // Tested before the listing, so that a letter without a drive gets an error of its own:
  // "Q:\DATA" is asked about as drive 16.
  if (drive && text::DriveTypeOf(*drive) == DRIVE_NO_ROOT_DIR) return ERROR_INVALID_DRIVE;
  WIN32_FIND_DATAA entry;
  platform::UniqueFind listing(FindFirstFileA(pattern->c_str(), &entry));
  if (listing) return 0;
  // Read at once, before another system call can replace the code that the failed listing left.
  DWORD error = GetLastError();
  // Nothing to list is an empty disk, which can be read all the same.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error;
}

std::string NotReadyText(session::Session& session, const std::string& path, DWORD error) {
  const std::string& twice = session.two_line_feeds;
  std::string text = platform::SystemErrorText(error) + twice;
  if (text::IsUncPath(path))
    return text + session::LoadMessage(kCannotReadNetworkPath, {{"|1", path}}) + twice +
           session::LoadMessage(kCheckNetworkPermission);
  return text + session::LoadMessage(kCannotReadDrive) + path + twice +
         session::LoadMessage(kCheckDriveDoor);
}

// The full path of the directory once it is made the current one; empty when it cannot be.
// For a path that the system's parser refuses (one too long for it): only a directory that
// is there gets through.
std::string CurrentDirectoryAt(const std::string& path) {
  std::string directory = path;
  // The change stays in force after the return. The form with a closing backslash is tried only
  // when this one is refused.
  bool changed = SetCurrentDirectoryA(directory.c_str()) != 0;
  text::AddPathSeparator(directory);
  if (!changed && !SetCurrentDirectoryA(directory.c_str())) return "";
  std::string current = text::CurrentDirectory();
  // The directory was entered but its name cannot be read back, so the given text, now with its
  // backslash, is the answer.
  if (current.empty()) return directory;
  text::AddPathSeparator(current);
  return current;
}

// The usable full path that the text names, or empty text; message_start is set when the
// refusal has a reason of its own to show first.
std::string UsableDirectory(session::Session& session, const std::string& text, bool must_exist,
                            std::string& message_start) {
  if (text::IsExistingFile(text)) return "";
  // "C:\" passes, its backslash being the third character; "C:" and "TEMP" are refused.
  if (!HasSeparatorFromThirdCharacter(text)) return "";
  std::string path = WithoutTrailingSeparator(text);

  OFSTRUCT parsed{};
  parsed.cBytes = sizeof parsed;
  // OF_PARSE only fills szPathName and opens nothing, so the directory need not exist yet.
  if (platform::Services().OpenFile(path.c_str(), &parsed, OF_PARSE) == HFILE_ERROR)
    return CurrentDirectoryAt(path);

  std::string full = text::TextBeforeNul(std::string(parsed.szPathName, sizeof parsed.szPathName));
  if (full.empty() || HasInvalidPathCharacters(full)) return "";
  // Comes before the existence test, so that an unreadable drive brings the Retry box instead of
  // counting as a missing directory. Cancel refuses the path.
  if (!CheckDriveReady(session, full, session.setup_title)) return "";
  text::AddPathSeparator(full);
  if (must_exist && !text::IsExistingDirectory(full)) {
    message_start = session::LoadMessage(kDirectoryMissing) + session.two_line_feeds;
    return "";
  }
  return full;
}

}  // namespace

std::string ValidatePath(session::Session& session, const std::string& text, bool must_exist,
                         bool show_message) {
  std::string message_start;
  std::string path;
  try {
    path = UsableDirectory(session, text, must_exist, message_start);
    // A cancelled drive check ends here as well, so this box can follow the Retry one.
    if (path.empty() && show_message) {
      const std::string& twice = session.two_line_feeds;
      session::ShowLoggedMessage(session,
                                 message_start + session::LoadMessage(kSpecifiedDirectory) + twice +
                                     text + twice + session::LoadMessage(kInvalidOrIncomplete),
                                 MB_OK | MB_ICONEXCLAMATION,
                                 session::LoadMessage(kInvalidDirectoryTitle));
    }
  } catch (const platform::SetupError&) {
    // A setup error, even one raised while the box is being shown, counts as a refusal.
    return "";
  }
  return path;
}

bool CheckDriveReady(session::Session& session, const std::string& path, const std::string& title) {
  session::SetBusyPointer(session, forms::kHourglassPointer);
  bool ready = false;
  // Each round lists the drive afresh, so a disk put in while the box is open is found after
  // Retry.
  for (;;) {
    DWORD error = DriveReadError(path);
    if (error == 0) {
      ready = true;
      break;
    }
    int answer = session::ShowLoggedMessage(session, NotReadyText(session, path, error),
                                            MB_RETRYCANCEL | MB_ICONEXCLAMATION, title);
    if (answer != IDRETRY) break;
  }
  session::SetBusyPointer(session, forms::kDefaultPointer);
  return ready;
}

bool ConfirmDestination(session::Session& session, const std::string& directory) {
  // Without the test for an empty agreement, an empty directory would match one that was never
  // given.
  if (text::IsExistingDirectory(directory) ||
      (!session.agreed_new_destination.empty() &&
       text::SameDirectory(directory, session.agreed_new_destination)))
    return true;
  const std::string& twice = session.two_line_feeds;
  int answer =
      session::ShowMessageBox(session::LoadMessage(kDestinationDirectory) + twice + directory +
                                  twice + session::LoadMessage(kCreateDirectoryQuestion),
                              MB_YESNO | MB_ICONQUESTION, session.setup_title);
  if (answer != IDYES) return false;
  // Only the latest agreement is kept: after a Yes to "C:\A" and then to "C:\B", a "C:\A" still
  // not there is asked about again.
  session.agreed_new_destination = directory;
  return true;
}

}  // namespace setupinfo
