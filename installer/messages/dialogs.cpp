#include "installer/messages/dialogs.h"

namespace messages {

void ShowStatusMessage(session::Session& session, StatusWindow& window, const std::string& text) {
  window.ShowText(session, text);
}
void HideStatusMessage(StatusWindow& window) { window.Unload(); }

}  // namespace messages
