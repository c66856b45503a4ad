#include "installer/messages/path_checks.h"

#include <windows.h>

#include <optional>

#include "installer/driver/setup.h"
#include "installer/messages/messages.h"
#include "installer/messages/path_check_text.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/windows_services.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace messages {
namespace {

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
  if (drive && setupinfo::DriveTypeOf(*drive) == DRIVE_NO_ROOT_DIR) return ERROR_INVALID_DRIVE;
  WIN32_FIND_DATAA entry;
  platform::UniqueFind listing(FindFirstFileA(pattern->c_str(), &entry));
  if (listing) return 0;
  DWORD error = GetLastError();
  // Nothing to list is an empty disk, which can be read all the same.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error;
}

std::string NotReadyText(Setup& setup, const std::string& path, DWORD error) {
  const std::string& twice = setup.messages.two_line_feeds;
  std::string text = platform::SystemErrorText(error) + twice;
  if (setupinfo::IsUncPath(path))
    return text + LoadMessage(kCannotReadNetworkPath, {{"|1", path}}) + twice +
           LoadMessage(kCheckNetworkPermission);
  return text + LoadMessage(kCannotReadDrive) + path + twice + LoadMessage(kCheckDriveDoor);
}

// The full path of the directory once it is made the current one; empty when it cannot be.
// For a path that the system's parser refuses (one too long for it): only a directory that
// is there gets through.
std::string CurrentDirectoryAt(const std::string& path) {
  std::string directory = path;
  bool changed = SetCurrentDirectoryA(directory.c_str()) != 0;
  setupinfo::AddPathSeparator(directory);
  if (!changed && !SetCurrentDirectoryA(directory.c_str())) return "";
  std::string current = setupinfo::CurrentDirectory();
  if (current.empty()) return directory;
  setupinfo::AddPathSeparator(current);
  return current;
}

// The usable full path that the text names, or empty text; message_start is set when the
// refusal has a reason of its own to show first.
std::string UsableDirectory(Setup& setup, const std::string& text, bool must_exist,
                            std::string& message_start) {
  if (setupinfo::IsExistingFile(text)) return "";
  if (!HasSeparatorFromThirdCharacter(text)) return "";
  std::string path = WithoutTrailingSeparator(text);

  OFSTRUCT parsed{};
  parsed.cBytes = sizeof parsed;
  if (platform::Services().OpenFile(path.c_str(), &parsed, OF_PARSE) == HFILE_ERROR)
    return CurrentDirectoryAt(path);

  std::string full = setupinfo::TextBeforeNul(std::string(parsed.szPathName, sizeof parsed.szPathName));
  if (full.empty() || HasInvalidPathCharacters(full)) return "";
  if (!CheckDriveReady(setup, full, setup.driver.setup_title)) return "";
  setupinfo::AddPathSeparator(full);
  if (must_exist && !setupinfo::IsExistingDirectory(full)) {
    message_start = LoadMessage(kDirectoryMissing) + setup.messages.two_line_feeds;
    return "";
  }
  return full;
}

}  // namespace

std::string ValidatePath(Setup& setup, const std::string& text, bool must_exist,
                         bool show_message) {
  std::string message_start;
  std::string path;
  try {
    path = UsableDirectory(setup, text, must_exist, message_start);
    if (path.empty() && show_message) {
      const std::string& twice = setup.messages.two_line_feeds;
      ShowLoggedMessage(setup,
                        message_start + LoadMessage(kSpecifiedDirectory) + twice + text + twice +
                            LoadMessage(kInvalidOrIncomplete),
                        MB_OK | MB_ICONEXCLAMATION, LoadMessage(kInvalidDirectoryTitle));
    }
  } catch (const platform::SetupError&) {
    return "";
  }
  return path;
}

bool CheckDriveReady(Setup& setup, const std::string& path, const std::string& title) {
  SetBusyPointer(setup, forms::kHourglassPointer);
  bool ready = false;
  for (;;) {
    DWORD error = DriveReadError(path);
    if (error == 0) {
      ready = true;
      break;
    }
    int answer = ShowLoggedMessage(setup, NotReadyText(setup, path, error),
                                   MB_RETRYCANCEL | MB_ICONEXCLAMATION, title);
    if (answer != IDRETRY) break;
  }
  SetBusyPointer(setup, forms::kDefaultPointer);
  return ready;
}

}  // namespace messages
