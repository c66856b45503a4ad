#pragma once
// Handing the install log over to the application-removal program after a successful
// installation: the log moves into the destination directory and the removal program is
// registered, with that log, as the way to remove the application.

#include <windows.h>

#include <string>

struct Setup;

namespace installlog {

// The last step before the successful exit: copies the temporary log to a free "UNINST.LOG" /
// "UNINST.nnn" in the destination directory, logs on there, registers the removal program and
// deletes the temporary log (whose path then names the placed log). A failure shows its
// message and ends the installation with exit code 5.
void PlaceRemovalLog(Setup& setup);

// Registers the removal program with the log as the way to remove the application; true on
// success. With the Windows 95-style shell: an entry "UNINST #n" under the current-version
// key's "Uninstall" key with "DisplayName" and "UninstallString"; a half-made entry is deleted
// again. Without it the Remove icon goes into the program group, which the program-group stage
// makes: until that stage is built there is nothing to register (true).
bool RegisterRemovalProgram(Setup& setup, const std::string& program, const std::string& log);

// True when no subkey of the Uninstall key has that "DisplayName" (letter case ignored).
bool IsDisplayNameUnique(Setup& setup, HKEY uninstall_key, const std::string& name);

}  // namespace installlog
