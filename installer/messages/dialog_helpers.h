#pragma once
// What the installer's dialogs share: centring a window on the screen and the etched
// separator line.

#include <string>

#include "installer/session/session.h"

namespace forms {
class Form;
}

namespace messages {

struct ScreenPlace {
  int left;
  int top;
};

// Where CentreForm puts a window of this size on a screen of this size (all in twips):
// centred horizontally, and vertically in the upper 85 % of the screen.
ScreenPlace CentredPlace(double screen_width, double screen_height, double width, double height);

// Moves the window to CentredPlace, under the hourglass.
void CentreForm(session::Session& session, forms::Form& form);

// The user's own exit from a dialog: the exit button, and every close of the window that the
// program did not ask for (its system menu, its close button, Alt+F4), go to QuitSetup with
// exit code 3, which asks first; when the user declines, the dialog stays.
void LetTheUserExit(session::Session& session, forms::Form& dialog, const std::string& exit_button);

// A horizontal two-tone separator on the form's background, in the form's scale: a line in
// the button-shadow colour, and 20 units lower one in the highlight colour that overhangs it
// by 5 units at each end.
void DrawEtchedLine(forms::Form& form, int x, int y, int length);

}  // namespace messages
