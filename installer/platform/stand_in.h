#pragma once
// Someone other than a person at the screen: an unattended run that replays recorded answers,
// or a recorder that watches what a person does. The forms toolkit asks the stand-in, when one
// is set, at every message box and every modal form, and tells it of every moment at which a
// modeless form could be used; nothing is bypassed, the same forms and handlers run.

#include <optional>
#include <string>

namespace forms {

class Form;

// How long a box or a dialog that a stand-in answers stays on the screen before its answer is
// given, unless the stand-in says otherwise: so that what an unattended run showed can be seen
// and photographed.
inline constexpr unsigned kDefaultDisplayMilliseconds = 200;

struct MessageBoxRequest {
  std::string text;
  std::string title;
  unsigned flags;  // the Windows message-box flags: button set, icon, default button
};

class StandIn {
 public:
  virtual ~StandIn() = default;

  // Before a message box is shown: the answer to give (a button id of that box), or no value
  // to let a person answer. A stand-in that cannot answer ends the installation itself and
  // does not return.
  virtual std::optional<int> AnswerFor(const MessageBoxRequest& box) = 0;
  // After a box was answered, by a person or by the stand-in.
  virtual void Answered(const MessageBoxRequest& box, int answer) = 0;

  // A modal form has been shown and waits for its user. A replaying stand-in puts its values
  // into the form's controls and presses a button, through the form's own controls and
  // handlers, and answers true; false lets a person use the form. A stand-in that cannot
  // answer ends the installation itself and does not return.
  virtual bool ActOn(Form& form) = 0;
  // A person pressed a button of a modal form (before the button's Click handler runs), so a
  // recorder can write down the form's values and the button.
  virtual void Pressed(Form& form, const std::string& button) = 0;

  // Waiting messages are let through (DoEvents) while this modeless form is shown and takes
  // input: a moment at which a person could press one of its buttons. A replaying stand-in may
  // press one, through the form's own controls and handlers; by default nothing happens.
  virtual void BetweenEvents(Form& form) { static_cast<void>(form); }

  // How long each box and modal form that this stand-in answers stays on the screen before the
  // answer is given. With 0 a form is still painted, and a box answered as soon as it is up.
  virtual unsigned DisplayMilliseconds() const { return kDefaultDisplayMilliseconds; }
};

// The stand-in of this run, or null when a person is at the screen.
StandIn* CurrentStandIn();
void SetStandIn(StandIn* stand_in);

}  // namespace forms
