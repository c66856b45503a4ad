#pragma once
// frmWelcome, the first dialog: greets the user by the application's name, warns that files
// in use cannot be replaced, and lets the user go on or leave.

#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace messages {

class WelcomeForm : public forms::Form {
 public:
  explicit WelcomeForm(session::Session& session);

 private:
  // Texts from the message table, the window widened for a long title, the rectangle, the
  // buttons and the separator centred in it, the window centred on the screen.
  void LayOut();

  session::Session& session_;
};

}  // namespace messages
