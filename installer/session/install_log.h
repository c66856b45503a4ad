#pragma once
// The installer's layer over the toolkit's logging calls: every result is checked, and a
// failure is shown and ends the installation unless the user declines to quit.

#include <cstdint>
#include <optional>
#include <string>

#include "installer/session/session.h"

namespace session {

// The action keys the installer writes, with the data of each.
inline constexpr char kCreateDir[] = "CreateDir";
inline constexpr char kSharedFile[] = "SharedFile";
inline constexpr char kSystemFile[] = "SystemFile";
inline constexpr char kPrivateFile[] = "PrivateFile";
// A file the copy engine makes on the way and deletes again (a copy handed to the version
// installer, the file a split file is joined in): a rollback deletes it, an uninstall has
// nothing to do with it. A key of our own.
inline constexpr char kTemporaryFile[] = "TemporaryFile";
inline constexpr char kRegKey[] = "RegKey";
inline constexpr char kRegValue[] = "RegValue";
inline constexpr char kDllSelfRegister[] = "DllSelfRegister";
inline constexpr char kExeSelfRegister[] = "ExeSelfRegister";
inline constexpr char kRemoteRegister[] = "RemoteRegister";
inline constexpr char kShellFolder[] = "ShellFolder";
inline constexpr char kShellLink[] = "ShellLink";
inline constexpr char kProgManGroup[] = "ProgManGroup";
inline constexpr char kProgManItem[] = "ProgManItem";
// An entry of a profile file written (the file's full path, the section, the key): a rollback
// puts it back as it was, and takes away the file when the installation made it; an uninstall
// does the same while the entry still holds what was written. A key of our own.
inline constexpr char kProfileEntry[] = "ProfileEntry";

// Action data of one, two or (a profile entry's) three fields: each in double quotes, joined by
// a comma and a blank.
std::string ActionData(const std::string& field);
std::string ActionData(const std::string& first, const std::string& second);
std::string ActionData(const std::string& first, const std::string& second,
                       const std::string& third);

enum class Severity { kMayGoOn, kStop };
// A nonzero result is shown with message 507, after the toolkit's text of what failed when it
// has one (a thing it could not read to record it before it is changed).
void CheckLogResult(Session& session, long result, Severity severity);

void NewLogAction(Session& session, const std::string& key, const std::string& data);
// For an action that makes no change of its own before it begins an inner action: one flush
// then takes both BEGINs to the disk.
void NewLogActionBeforeInner(Session& session, const std::string& key, const std::string& data);
// For an action on a file that the caller has just found absent itself (it looked, or it renamed
// the file away): the action's before-image says absent without a second look.
void NewLogActionOnAbsentFile(Session& session, const std::string& key, const std::string& data);
void CommitLogAction(Session& session);
void AbortLogAction(Session& session);
// Whether the action just begun found a file at the path (its before-image of it); nothing
// when it does not say.
std::optional<bool> FileFoundBeforeLogAction(const std::string& path);
// Before each attempt at the open action's change: the copies of what it replaces that could
// not be taken when it began.
void TakeMissingBackups(Session& session);
// An action begun and committed before its change (a registry file's, merged after): its id,
// and once the change is made, a record of what it left.
struct LoggedAction {
  std::uint32_t id;
  std::string key;
  std::string data;
};
LoggedAction LastLogAction(const std::string& key, const std::string& data);
void RecordInstalled(Session& session, const LoggedAction& action);
void AddLogActionNote(Session& session, const std::string& text);
void WriteLogNote(Session& session, const std::string& text);
void WriteLogWarning(Session& session, const std::string& text);
void WriteLogError(Session& session, const std::string& text);
void EnableInstallLog(Session& session, const std::string& path);
void DisableInstallLog(Session& session);
bool IsWithinLogAction();

}  // namespace session
