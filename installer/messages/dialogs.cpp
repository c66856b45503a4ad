#include "installer/messages/dialogs.h"

namespace messages {

void ShowStatusMessage(Setup&, const std::string&) {}
void HideStatusMessage(Setup&) {}
void ShowWelcome(Setup&) {}
void ShowPathDialog(Setup&) {}

}  // namespace messages
