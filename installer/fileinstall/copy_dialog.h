#pragma once
// frmCopy, the copy progress dialog: shown modeless while the files are copied, it names the
// file being installed, shows how much of the copying is done, and lets the user leave.

#include <cstdint>
#include <optional>
#include <string>

#include "installer/platform/forms.h"
#include "installer/session/session.h"

namespace fileinstall {

// Painting the copy dialog costs more than copying a small file: while files are copied, its
// progress bar and the current file are repainted at most this often.
inline constexpr std::uint32_t kRepaintIntervalMilliseconds = 50;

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

// For the copy loop, where painting after every file would slow small files down: each
// repaints only when the last repaint (last_repaint_tick, from GetTickCount; none before the
// first) is at least kRepaintIntervalMilliseconds ago, and never when no dialog is shown.
//
// Names the file being installed; between repaints the name waits for the next one. Only the
// progress bar's repaint counts as the last repaint.
void ShowFileBeingInstalled(session::Session& session,
                            const std::optional<std::uint32_t>& last_repaint_tick,
                            const std::string& path);
// Moves the bar (not exact) to the part of the copying done. A bar that cannot be drawn is
// passed over and counts as repainted: what the dialog shows does not decide whether a file is
// installed.
void UpdateProgressBarWhenDue(session::Session& session,
                              std::optional<std::uint32_t>& last_repaint_tick, double fraction);

}  // namespace fileinstall
