#pragma once
// The run's session: what every stage of the installation shares and nothing more — the
// titles and line feeds of its messages, the state of the checked log layer, the forms that
// are shown for the whole run, and the way to end the run. The driver makes it and sets
// end_run to its exit routine; a subsystem ends the run through QuitSetup without knowing the
// driver. A test makes a fresh one.

#include <functional>
#include <string>

namespace forms {
class Form;
}

namespace session {

enum ExitCode : int {
  kExitUserQuit = 3,  // the user asked to leave; confirmed first
  kExitAbort = 4,     // the user chose to abort after a failure; confirmed first
  kExitFailure = 5,   // the installation cannot go on
  kExitSuccess = 6,
  kExitSilent = 7,
};

// The state of the checked log layer (install_log.h).
struct LogLayerState {
  // True while a logging failure is being reported.
  bool failure_in_progress = false;
  // True once a second failure arrived while one was being reported: logging has been
  // stopped for good, and from then on the results of logging calls are not looked at, so
  // that the way out cannot fail into itself again.
  bool logging_abandoned = false;
};

struct Session {
  std::string application_title;
  std::string setup_title;    // message 505 with the application title
  std::string message_title;  // message 1
  std::string line_feed;      // one line feed
  std::string two_line_feeds;
  int busy_count = 0;  // nested requests for the hourglass
  LogLayerState log;
  forms::Form* background = nullptr;     // frmSetup, from the program's start to its end
  forms::Form* copy_form = nullptr;      // frmCopy while it is shown
  forms::Form* status_window = nullptr;  // frmMessage, shown or not
  int dialog_result = 0;                 // of the last dialog: 1 go on, 2 cancelled or go back
  // A destination directory that was not there when the user agreed to have it made, so that
  // the user is not asked about it again; the installation makes it later, on record in the
  // install log. Empty until the user agrees to one.
  std::string agreed_new_destination;
  // The exit routine: asks for confirmation where the code needs one (and returns when the
  // user declines), takes the installation back or finishes it, and ends the process.
  std::function<void(forms::Form* window, int code)> end_run;
};

// Ends the run with the exit code through the session's exit routine, from the window that
// asks (which is unloaded unless it is the background form). Returns only when the user
// declines to leave. Without an exit routine the process ends with the code at once.
void QuitSetup(Session& session, forms::Form* window, int code);

}  // namespace session
