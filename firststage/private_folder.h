#pragma once
// A folder that only the machine's administrators, the system and the user running setup may
// open: where setup stages the installer and the temporary install log, which an administrator's
// installer and rollback trust, so that no other user of the machine can swap or rewrite them.

#include <string>

namespace firststage {

// Makes the folder (which must not exist yet) with a descriptor that grants full access to the
// Administrators group, LocalSystem and the user of this process's token and to nobody else,
// inherited by every file and folder made inside it. The descriptor is given to the creation
// itself, so the folder is never open, not even for a moment. False, with the error in
// GetLastError (ERROR_ALREADY_EXISTS when the name is taken), when the descriptor cannot be
// built or the folder cannot be made.
//
// On a FAT drive, which keeps no access rights, the folder is made all the same and is as open
// as the folder it is in.
bool CreatePrivateFolder(const std::string& path);

}  // namespace firststage
