#pragma once
// Registering the components that the copy engine listed: self-registering DLLs and
// executables, remote automation servers and registry files, once every file is in place.

#include <cstdint>
#include <string>
#include <vector>

#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace registration {

// Register kinds of a file line; any other register text names a registry file.
inline constexpr char kDllSelfRegister[] = "$(DLLSELFREGISTER)";
inline constexpr char kExeSelfRegister[] = "$(EXESELFREGISTER)";
inline constexpr char kRemoteServer[] = "$(REMOTE)";

struct RegistrationEntry {
  std::string file;           // full destination path of the installed file
  std::string register_kind;  // one of the kinds above, or the full path of a registry file
  // For a remote server only.
  std::string network_address;
  std::string network_protocol;
  std::int16_t authentication_level = 0;
};

struct RegistrationState {
  // In the order the files were copied; emptied once registered.
  std::vector<RegistrationEntry> deferred;
  // The user has been told once that this machine's protocols could not be told: not again.
  bool protocol_check_failure_told = false;
};

// The copy engine lists a file that is in place and must be registered.
void AddDeferredRegistration(RegistrationState& registration, RegistrationEntry entry);

// Stage of the main sequence: registers every listed entry in list order, then empties the
// list. A remote server's protocols are read from the setup information file.
void RegisterDeferredFiles(session::Session& session, RegistrationState& registration,
                           const setupinfo::SetupInfoState& setup_info);

// Runs the executable with " /REGSERVER" and waits for its end. What the program did is not
// judged, but a program that could not be started at all is a run-time failure (SetupError),
// so that its registration is not recorded as done.
void RegisterExeServer(session::Session& session, const std::string& path);
// Merges the registry file with "REGEDIT /S ", after recording in the install log every key
// and value it will write or delete, so that a removal can take them back. A missing file,
// and one that cannot be read as a registry file, end the installation (exit 5) unmerged.
void MergeRegFile(session::Session& session, const std::string& path);

}  // namespace registration
