#pragma once
// The exit routine of the installer: the session's way to end the run.

#include "installer/session/session.h"

struct Setup;

namespace driver {

// Ends the installation with the exit code: asks the user to confirm codes 3 and 4 (and
// returns when the user declines), aborts the open install log actions, removes the scratch
// files, unloads the window (unless it is the background form), tells the user how the
// installation ended, stops logging, starts the removal program on the temporary log unless
// the installation succeeded, and ends the process with the code. Every failure inside is
// ignored; only a removal program that cannot be started is reported.
void QuitSetup(Setup& setup, forms::Form* window, int code);

}  // namespace driver
