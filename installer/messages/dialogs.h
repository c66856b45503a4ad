#pragma once
// The status window, the welcome dialog and the destination path dialog.

#include <string>

struct Setup;

namespace messages {

// The status window (frmMessage): shown modeless with the text, and unloaded.
void ShowStatusMessage(Setup& setup, const std::string& text);
void HideStatusMessage(Setup& setup);
// Stages of the main sequence; until these windows are built they show nothing, and the path
// dialog leaves the background form's Tag and the dialog result as they were.
void ShowWelcome(Setup& setup);
void ShowPathDialog(Setup& setup);

}  // namespace messages
