#pragma once
// The setup toolkit: the install log, shell folders and links, self-registration, running a
// program to its end, platform tests, disk figures, long path names and a block copy.
//
// The installer reaches every toolkit function through this table, as it would the exports of
// a library bound by name; each entry defaults to our own implementation, and a test can
// replace one entry for a scope with platform::Replaced (seam.h). Texts are ANSI; results are
// 32-bit integers with the meanings given below.

// windows.h first: it defines GetLongPathName as a macro, and every user of this table must
// see the same member name.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "installer/platform/seam.h"

namespace platform {

struct SetupToolkit {
  // Install log (install_log_writer.h). Each answers 0 when done, any other value on failure.
  // Before EnableLogging and after DisableLogging the logging calls write nothing and
  // answer 0.
  std::function<long(const std::string& key, const std::string& data)> NewAction;
  // NewAction for an action that makes no change of its own before an inner action begins:
  // its BEGIN is written at once and goes to the disk with the inner action's, in one flush.
  std::function<long(const std::string& key, const std::string& data)> NewActionBeforeInner;
  // NewAction for an action on a file that the caller has just found absent (it looked, or it
  // renamed the file away): its before-image says absent without a second look.
  std::function<long(const std::string& key, const std::string& data)> NewActionOnAbsentFile;
  std::function<long()> CommitAction;
  std::function<long()> AbortAction;
  std::function<long(const std::string& text)> AddActionNote;
  std::function<long(const std::string& text)> LogNote;
  std::function<long(const std::string& heading, const std::string& context,
                     const std::string& text)>
      LogWarning;
  std::function<long(const std::string& heading, const std::string& context,
                     const std::string& text)>
      LogError;
  // Starts logging to the file (appending); a second call moves logging to another file.
  std::function<long(const std::string& path)> EnableLogging;
  std::function<long()> DisableLogging;
  // Nonzero while an action is open.
  std::function<long()> fWithinAction;
  // After a finished installation: deletes the backup copies that the before-images of the
  // log's actions refer to (nothing will be rolled back to them). 0 when none is left.
  std::function<long()> DiscardBackups;
  // Before each attempt at an action's change: takes the backups NewAction could not take
  // (the file was held open), so that a file replaced on a retry can still be put back.
  std::function<long()> TakeMissingBackups;
  // For a change made after its action was committed: records what it left as it is now
  // (InstallLogWriter::RecordInstalled). LastActionId names the action begun last.
  std::function<long(std::uint32_t action_id, const std::string& key, const std::string& data)>
      RecordInstalled;
  std::function<std::uint32_t()> LastActionId;
  // Right after NewAction: 1 when it found a file (not a directory) at the path when it began,
  // 0 when it found none, -1 when its before-images do not say (InstallLogWriter::
  // FileFoundBefore), so that the caller need not look again.
  std::function<long(const std::string& path)> FileFoundBeforeAction;
  // Right after a logging call answered nonzero: what it could not do, for a person, when the
  // answer's code says less than that (InstallLogWriter::LastFailureText); empty otherwise.
  // The answers themselves stay Windows error codes.
  std::function<std::string()> LogFailureText;

  // Shell. fCreateShellFolder: nonzero when the folder (under the Start menu's Programs folder)
  // exists afterwards. fCreateShellLink: nonzero when the link was made in that folder.
  std::function<long(const std::string& folder)> fCreateShellFolder;
  std::function<long(const std::string& folder, const std::string& link_name,
                     const std::string& target, const std::string& arguments)>
      fCreateShellLink;

  // Self-registration of a DLL: 0 registered, 2 OLE could not be initialised, 3 the DLL could
  // not be loaded, 4 it has no DllRegisterServer, 5 DllRegisterServer failed.
  std::function<long(const std::string& dll_path)> DLLSelfRegister;

  // Runs a command line to its end in a window of the given show style (0 hidden,
  // 7 minimised without activation); -1 when it ran, 0 when it could not be started.
  std::function<long(const std::string& command_line, int window_style)> SyncShell;

  // Platform bits: bit 0 Windows NT, bit 1 Windows 95.
  std::function<long()> GetWinPlatform;
  // Nonzero on Windows NT with the Windows 95-style shell.
  std::function<long()> fNTWithShell;

  // Allocation unit and free bytes of the current drive (the caller makes the drive current).
  // 0 when the drive cannot be asked; after an answer the last error is ERROR_SUCCESS, which
  // tells a full disk's 0 from a failure.
  std::function<long()> AllocUnit;
  std::function<long()> DISKSPACEFREE;

  // The long form of an existing path, written into buffer (size bytes, NUL-padded); the
  // length of the long path, or 0 on failure.
  std::function<long(const std::string& path, char* buffer, long size)> GetLongPathName;

  // Copies count bytes.
  std::function<void(void* destination, const void* source, long count)> lmemcpy;
};

// The process-wide table, bound to our implementation on first use.
SetupToolkit& Toolkit();

template <>
inline SetupToolkit& TableInstance<SetupToolkit>() {
  return Toolkit();
}

// The implementations behind the table (toolkit_*.cpp).
namespace toolkit {
long CreateShellFolder(const std::string& folder);
long CreateShellLink(const std::string& folder, const std::string& link_name,
                     const std::string& target, const std::string& arguments);
// The full paths of each level of a folder below Programs, outermost first, and the file of a
// link in it; empty when the name leads out of Programs or the shell cannot say.
std::vector<std::string> ShellFolderLevelPaths(const std::string& folder);
std::string ShellLinkPath(const std::string& folder, const std::string& link_name);
// The folders that a shell of Start-menu folders makes for a Program Manager group (in the
// user's and in the all-users Programs folder), and the link files it makes there for an item;
// only those the shell names (Windows NT 3.51's names none), and none for a name that is not
// one plain folder or file name.
std::vector<std::string> ProgramGroupFolders(const std::string& group);
std::vector<std::string> ProgramItemLinks(const std::string& group, const std::string& title);
long SelfRegisterDll(const std::string& dll_path);
long RunToCompletion(const std::string& command_line, int window_style);
long WinPlatform();
long NTWithShell();
long CurrentDriveAllocationUnit();
long CurrentDriveFreeSpace();
long LongPathName(const std::string& path, char* buffer, long size);
// The long form of an existing path; the path as it is when it has none.
std::string LongPathOrSame(const std::string& path);
// The full form of a path (relative to the current directory and drive, "." and ".." gone);
// the path as it is when Windows cannot give one.
std::string FullPathOrSame(const std::string& path);
void CopyBlock(void* destination, const void* source, long count);
}  // namespace toolkit

}  // namespace platform
