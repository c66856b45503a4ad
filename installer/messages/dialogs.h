#pragma once
// The status window, the welcome dialog and the destination path dialog.

#include <string>

#include "installer/messages/status_window.h"
#include "installer/session/session.h"

namespace messages {

// The status window (frmMessage): shown modeless with the text, and unloaded.
void ShowStatusMessage(session::Session& session, StatusWindow& window, const std::string& text);
void HideStatusMessage(StatusWindow& window);
// Shows the welcome dialog modally; returns when the user pressed OK.
void ShowWelcome(session::Session& session);
// Stage of the main sequence; until the path dialog is built it shows nothing and leaves the
// background form's Tag and the dialog result as they were.
void ShowPathDialog(session::Session& session);

}  // namespace messages
