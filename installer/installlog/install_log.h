#pragma once
// The installer's layer over the toolkit's logging calls: every result is checked, and a
// failure is shown and ends the installation unless the user declines to quit.

#include <string>

struct Setup;

namespace installlog {

// The action keys the installer writes, with the data of each.
inline constexpr char kCreateDir[] = "CreateDir";
inline constexpr char kSharedFile[] = "SharedFile";
inline constexpr char kSystemFile[] = "SystemFile";
inline constexpr char kPrivateFile[] = "PrivateFile";
inline constexpr char kRegKey[] = "RegKey";
inline constexpr char kRegValue[] = "RegValue";
inline constexpr char kDllSelfRegister[] = "DllSelfRegister";
inline constexpr char kExeSelfRegister[] = "ExeSelfRegister";
inline constexpr char kRemoteRegister[] = "RemoteRegister";
inline constexpr char kShellFolder[] = "ShellFolder";
inline constexpr char kShellLink[] = "ShellLink";
inline constexpr char kProgManGroup[] = "ProgManGroup";
inline constexpr char kProgManItem[] = "ProgManItem";

struct InstallLogState {
  // True while a logging failure is being reported.
  bool failure_in_progress = false;
  // True once a second failure arrived while one was being reported: logging has been
  // stopped for good, and from then on the results of logging calls are not looked at, so
  // that the way out cannot fail into itself again.
  bool logging_abandoned = false;
};

// Action data of one or two fields: each in double quotes, joined by a comma and a blank.
std::string ActionData(const std::string& field);
std::string ActionData(const std::string& first, const std::string& second);

enum class Severity { kMayGoOn, kStop };
void CheckLogResult(Setup& setup, long result, Severity severity);

void NewLogAction(Setup& setup, const std::string& key, const std::string& data);
void CommitLogAction(Setup& setup);
void AbortLogAction(Setup& setup);
// Before each attempt at the open action's change: the copies of what it replaces that could
// not be taken when it began.
void TakeMissingBackups(Setup& setup);
void AddLogActionNote(Setup& setup, const std::string& text);
void WriteLogNote(Setup& setup, const std::string& text);
void WriteLogWarning(Setup& setup, const std::string& text);
void WriteLogError(Setup& setup, const std::string& text);
void EnableInstallLog(Setup& setup, const std::string& path);
void DisableInstallLog(Setup& setup);
bool IsWithinLogAction();

}  // namespace installlog
