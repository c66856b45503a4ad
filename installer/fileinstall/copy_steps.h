#pragma once
// What the steps of the copy engine share: the Abort/Retry/Ignore question, the install log
// action of the file being installed, and the long form of a directory.

#include <windows.h>

#include <optional>
#include <string>

#include "installer/session/session.h"

namespace fileinstall {

struct FileInstallState;

// Messages that more than one step shows or notes.
inline constexpr int kCouldNotOpenFile = 403;
inline constexpr int kAlreadyUpToDate = 2000;

enum class Choice { kTryAgain, kIgnore };

// Shows the logged Abort/Retry/Ignore box. Abort, and a box that could not be shown at all,
// ask to leave (exit code 4); when the user declines, the step is tried again.
Choice AskAbortRetryIgnore(session::Session& session, const std::string& text,
                           const std::string& title);

// The file's install log action: opened once, closed once; closing an action that is not
// open does nothing.
void OpenFileAction(session::Session& session, FileInstallState& files, const std::string& key,
                    const std::string& path);
void CommitFileAction(session::Session& session, FileInstallState& files);
void AbortFileAction(session::Session& session, FileInstallState& files);

// The long form of an existing directory, ending with a backslash; the directory as it is
// when the long form cannot be had. Looked up once per directory of the run: the long names
// of directories that exist do not change while setup runs.
std::string LongDirectoryOf(FileInstallState& files, const std::string& directory);

// True when something that is not a directory stands at the path, readable or not.
bool IsFilePresent(const std::string& path);
// The directory entry of the file at the path; nothing when there is no such file. (Windows
// NT 3.51 has no GetFileAttributesEx.)
std::optional<WIN32_FIND_DATAA> FileEntryOf(const std::string& path);

// Ends the installation with exit code 5 (the window: the copy progress dialog).
[[noreturn]] void EndWithFailure(session::Session& session);

}  // namespace fileinstall
