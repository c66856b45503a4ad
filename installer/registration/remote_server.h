#pragma once
// Remote automation servers: their network details from the setup information file, and their
// registration.

#include <string>

#include "installer/registration/registration.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace registration {

// Reads the "Remote" + line_number key of the section into the entry's network address,
// protocol and authentication level. False, with no message, when the key is missing or
// empty; a malformed value shows the invalid-line box and ends the installation (exit 5).
bool ReadRemoteServerInfo(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                          const std::string& section, int line_number, RegistrationEntry& entry);

// Registers a remote server through the remote-registration tool. For now a named no-op:
// the tool's command line, the protocol list and the remote server dialog are still to come,
// so a remote server is not yet registered (its "RemoteRegister" action is committed all the
// same).
void RegisterRemoteServer(session::Session& session, const std::string& path,
                          const RegistrationEntry& entry);

}  // namespace registration
