#pragma once
// The status window, the welcome dialog and the destination path dialog.

#include <string>

struct Setup;

namespace messages {

// The status window (frmMessage): shown modeless with the text, and unloaded.
void ShowStatusMessage(Setup& setup, const std::string& text);
void HideStatusMessage(Setup& setup);
// Shows the welcome dialog modally; returns when the user pressed OK.
void ShowWelcome(Setup& setup);
// Stage of the main sequence; until the path dialog is built it shows nothing and leaves the
// background form's Tag and the dialog result as they were.
void ShowPathDialog(Setup& setup);

}  // namespace messages
