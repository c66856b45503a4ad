#pragma once
// Remote automation servers: their network details from the setup information file or from
// the user (frmRemoteServerDetails), the protocols this machine supports, and their
// registration through the remote-registration tool.

#include <optional>
#include <string>
#include <vector>

#include "installer/platform/forms.h"
#include "installer/registration/registration.h"
#include "installer/registration/remote_server_value.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace registration {

// Reads the "Remote" + line_number key of the section into the entry's network address,
// protocol and authentication level. False, with no message, when the key is missing or
// empty; a malformed value, and one whose address or protocol cannot travel on the tool's
// command line, show the invalid-line box and end the installation (exit 5).
bool ReadRemoteServerInfo(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                          const std::string& section, int line_number, RegistrationEntry& entry);

// The "Protocol" + N keys of the section, N = 1, 2, ... up to the first empty one; nothing
// when one of them is malformed (no comma, or an empty part). A key whose sequence is not a
// usable protocol sequence shows the invalid-line box and ends the installation (exit 5): it
// could be chosen in the dialog and reach the tool's command line.
std::optional<std::vector<ProtocolEntry>> ReadProtocolList(
    session::Session& session, const setupinfo::SetupInfoState& setup_info,
    const std::string& section);

// Whether this machine's RPC supports the sequence. Not supported is noted in the install log,
// invalid is a warning there; any other answer is told the user in a box, once in the run.
// A call that fails altogether counts as supported.
bool IsProtocolAvailable(session::Session& session, RegistrationState& registration,
                         const std::string& sequence, const std::string& friendly_name);

// The server's display name: the text of the first "AppDescription=" line of the registration
// file, else the file's name; empty when the file cannot be read.
std::string ReadServerName(const std::string& registration_file);

// Asks, when the given protocol is not available, whether to go on all the same: OK goes on,
// Cancel ends the installation through QuitSetup (exit 3) from the dialog.
void CheckGivenProtocol(session::Session& session, RegistrationState& registration,
                        const setupinfo::SetupInfoState& setup_info, forms::Form& dialog,
                        const std::string& sequence, const std::string& server_name);

// Fills in the address and the protocol that the setup information file left empty, from
// frmRemoteServerDetails; checks a given protocol.
void GetRemoteServerDetails(session::Session& session, RegistrationState& registration,
                            const setupinfo::SetupInfoState& setup_info,
                            const std::string& registration_file, std::string& address,
                            std::string& protocol);

// Registers the server of the registration file with the remote-registration tool, run hidden
// to its end. A tool that cannot be run ends the installation (message 469, exit 5).
void RegisterRemoteServer(session::Session& session, RegistrationState& registration,
                          const setupinfo::SetupInfoState& setup_info, const std::string& path,
                          const RegistrationEntry& entry);

}  // namespace registration
