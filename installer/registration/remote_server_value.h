#pragma once
// The texts of remote automation servers: the value of a "Remote" key (network address,
// protocol sequence and authentication level), the protocol keys, which addresses and protocol
// sequences may travel on the remote-registration tool's command line, and that command line.

#include <optional>
#include <string>
#include <string_view>

#include "installer/registration/registration.h"

namespace registration {

// The remote-registration tool, run by name from the search path.
inline constexpr char kRemoteRegistrationTool[] = "CLIREG32.EXE";

// Reads "address,protocol,level" into the entry. Address and protocol are fields as in file
// lines (plain or quoted, blanks around them dropped) or empty; the level is one digit from
// 0 to 6. A given address or protocol must be usable (below). False for any other value, and
// the entry is then left as it was.
bool ParseRemoteServerValue(const std::string& value, RegistrationEntry& entry);

// The address goes between double quotes on the tool's command line, where a double quote
// would end it and a backslash before the closing quote would escape that quote: whatever
// followed would become options of the tool. So an address is what the networks a remote
// server is reached over name a machine with: a host name or a dotted address (letters,
// digits, hyphens, dots, underscores), a server name that may begin with two backslashes (named
// pipes), or an IPX network address that begins with a tilde.
bool IsUsableNetworkAddress(std::string_view address);
// An RPC protocol sequence: letters, digits and underscores ("ncacn_ip_tcp").
bool IsUsableProtocolSequence(std::string_view sequence);

// A "Protocol" key of the [Setup] section: the sequence before the first comma, the friendly
// name shown to the user after it.
struct ProtocolEntry {
  std::string sequence;
  std::string friendly_name;
};
// Nothing when the value has no comma or either part is empty.
std::optional<ProtocolEntry> ParseProtocolValue(const std::string& value);

// The type library that comes with a remote registration file: its path with a final "VBR"
// (any case) replaced by "TLB", or with "TLB" appended when it ends otherwise.
std::string TypeLibraryPathOf(const std::string& registration_file);

// The tool's command line that registers the server of the file with the entry's address,
// protocol and level:
//   CLIREG32.EXE /s "<address>" /p <protocol> /a <level>  /nologo  /t "<type library>" "<file>"
std::string RemoteRegistrationCommand(const std::string& registration_file,
                                      const RegistrationEntry& entry);
// The tool's command line that takes that registration back: CLIREG32.EXE /u "<file>".
std::string RemoteUnregistrationCommand(const std::string& registration_file);

}  // namespace registration
