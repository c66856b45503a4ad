#pragma once
// Handing the install log over to the application-removal program after a successful
// installation: the log moves into the destination directory and the removal program is
// registered, with that log, as the way to remove the application.

#include <windows.h>

#include <string>

#include "installer/groups/groups.h"
#include "installer/registry/registry_text.h"
#include "installer/session/session.h"

namespace installlog {

// The temporary install log of the run and the removal program that reads it, as the command
// line names them; once the log is placed, its path names the placed log.
struct InstallLogState {
  std::string temporary_log_path;
  std::string removal_program_path;
  // The uninstall entry made for the placed log (its subkey under the Uninstall key); empty
  // while there is none.
  std::string uninstall_entry;
};

// The last step before the successful exit: copies the temporary log to a free "UNINST.LOG" /
// "UNINST.nnn" in the destination directory, logs on there, registers the removal program and
// deletes the temporary log (whose path then names the placed log). A failure shows its
// message and ends the installation with exit code 5.
// Where the Remove icon goes without the new shell: the program group made last, if the
// installation made one.
struct RemoveIconPlace {
  groups::GroupsState& groups;
  bool group_made = false;
};
void PlaceRemovalLog(session::Session& session, InstallLogState& log,
                     registry::RegistryState& registry, const std::string& destination_directory,
                     RemoveIconPlace icon_place);

// Registers the removal program with the log as the way to remove the application; true on
// success. With the Windows 95-style shell: an entry "UNINST #n" under the current-version
// key's "Uninstall" key with "DisplayName" and "UninstallString"; a half-made entry is deleted
// again. Without it the same entry is made, as the record that vouches for the log (nothing
// shows it there), and a "Remove" icon goes into the program group; when no group was made the
// installation ends with message 508.
bool RegisterRemovalProgram(session::Session& session, InstallLogState& log,
                            registry::RegistryState& registry,
                            const std::string& destination_directory, RemoveIconPlace icon_place);

// Once logging is off for good: records in the uninstall entry the placed log's size and digest,
// as the removal program checks them before it acts on the log. Nothing to do without an entry.
// Windows' error when they cannot be recorded (the log then cannot be used for an uninstall).
DWORD VouchForPlacedLog(const InstallLogState& log);

// True when no subkey of the Uninstall key has that "DisplayName" (letter case ignored).
bool IsDisplayNameUnique(registry::RegistryState& registry, HKEY uninstall_key,
                         const std::string& name);

}  // namespace installlog
