#include "installer/messages/dialogs.h"

#include "installer/driver/setup.h"

namespace messages {

void ShowStatusMessage(Setup& setup, const std::string& text) { setup.status_window.ShowText(setup, text); }
void HideStatusMessage(Setup& setup) { setup.status_window.Unload(); }
void ShowPathDialog(Setup&) {}

}  // namespace messages
