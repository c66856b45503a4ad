#pragma once
// frmMessage, the status window: a line or two telling the user what the installer is busy
// with, shown modeless while the installer goes on working.

#include <string>

#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace messages {

class StatusWindow : public forms::Form {
 public:
  StatusWindow();

  // Shows the text, lays the window out for it, centres it and paints it at once; while the
  // window is shown, it just takes the new text and layout.
  void ShowText(session::Session& session, const std::string& text);
};

}  // namespace messages
