#pragma once
// Texts of this installer's own, for failures that the message table has no text for. The
// table keeps exactly the texts it was made with; these are filled in with FillPlaceholders
// (message_text.h) and shown like the table's (a response file matches them with Text=).

namespace session {

// A split file whose last piece is missing from its section; |1 is the file's name.
inline constexpr char kUnfinishedSplitFileText[] =
    "The split file '|1' is unfinished: its last piece (a line whose split field is empty) is "
    "missing.";
// The install log's warning for a file that was left out; |1 is its destination path.
inline constexpr char kFileLeftOutText[] = "The file '|1' was not installed.";
// The placed log could not be vouched for in the uninstall entry; |1 is the application's
// title, |2 the system's text of the failure.
inline constexpr char kCannotVouchForLogText[] =
    "|1 was installed, but its install log could not be recorded in its entry in the list of "
    "installed programs (|2). The application removal program will not remove |1 from that "
    "log.";

// A network address typed in the remote server dialog that cannot be handed to the
// remote-registration tool; |1 is the address.
inline constexpr char kUnusableNetworkAddressText[] =
    "The network address '|1' cannot be used. Type the server's host name or dotted address "
    "(letters, digits, hyphens, dots and underscores), or its server name, which may begin "
    "with two backslashes.";

}  // namespace session
