#pragma once
// The checks on typed directories that the path dialog, the options dialog and the file-line
// reader share: turning a text into a usable full directory path, and making sure that the
// drive or network share of a path can be read.

#include <string>

#include "installer/session/session.h"

namespace setupinfo {

// The full path of the directory that the text names, ending with a backslash, or empty text
// when the text names no usable directory. must_exist also refuses a directory that is not
// there; show_message shows the "Invalid Directory Name" box for a refused text. A drive that
// cannot be read is asked about through CheckDriveReady whatever show_message says. May
// change the current directory. Never fails.
std::string ValidatePath(session::Session& session, const std::string& text, bool must_exist,
                         bool show_message);

// True when the drive or network share of the path can be read. Otherwise says why in a box
// with Retry and Cancel under the title, until it can be read (true) or the user cancels
// (false).
bool CheckDriveReady(session::Session& session, const std::string& path, const std::string& title);

// True when the destination directory (a full path) may be used: it is there, or the user has
// agreed that the installation make it — asked now ("does not exist.  Do you want the
// directory to be created?", Yes and No, under the setup title), or earlier for this same
// directory (letter case and a trailing backslash aside). Nothing is made here: a directory
// made before the install log starts would stay behind, unrecorded, if the installation were
// then cancelled.
bool ConfirmDestination(session::Session& session, const std::string& directory);

}  // namespace setupinfo
