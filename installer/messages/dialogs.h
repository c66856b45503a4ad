#pragma once
// The status window, the welcome dialog and the destination path dialog.

#include <string>

#include "installer/messages/status_window.h"
#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace messages {

// The status window (frmMessage): shown modeless with the text, and unloaded.
void ShowStatusMessage(session::Session& session, StatusWindow& window, const std::string& text);
void HideStatusMessage(StatusWindow& window);
// Shows the welcome dialog modally; returns when the user pressed OK.
void ShowWelcome(session::Session& session);
// The directories that the path dialog starts from.
struct PathDirectories {
  std::string source;
  std::string destination;
  std::string document;
};
// Shows the path dialog modally in the mode that the Tag of `carrier` (the background form)
// holds. OK: the chosen path, ending with a backslash, in that Tag, and dialog result 1.
// Cancel: dialog result 2, the Tag as it was. For the source directory, Cancel ends the
// installation once the user confirms, and nothing changes when the user declines.
void ShowPathDialog(session::Session& session, forms::Form& carrier, PathDirectories directories);

}  // namespace messages
