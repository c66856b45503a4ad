#pragma once
// frmCopy, the copy progress dialog: shown modeless while the files are copied, it names the
// file being installed, shows how much of the copying is done, and lets the user leave.

#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace fileinstall {

class CopyForm : public forms::Form {
 public:
  explicit CopyForm(session::Session& session);

 private:
  // Exit and every close that the program did not ask for: the user's own exit, which asks
  // first; when the user declines, the dialog stays and copying goes on.
  void ExitByUser();

  session::Session& session_;
};

// Loads the dialog, centres it, shows it modeless and puts the focus on its Exit button; it
// is the session's copy_form until HideCopyDialog unloads it.
void ShowCopyDialog(session::Session& session, CopyForm& dialog);
void HideCopyDialog(session::Session& session);
// Draws the part of the copying done (0 to 1) on the shown dialog's picStatus: a dark-blue bar
// from the left and the percentage in the middle, white where the bar covers it. Unless exact,
// the bar shows neither 0 % nor 100 % (copy_decisions.h: ProgressPercentage).
void UpdateProgressBar(session::Session& session, double fraction, bool exact);

}  // namespace fileinstall
