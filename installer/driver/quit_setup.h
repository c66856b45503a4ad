#pragma once
// The one way out of the installer.

struct Setup;
namespace forms {
class Form;
}

namespace driver {

enum ExitCode : int {
  kExitUserQuit = 3,
  kExitAbort = 4,
  kExitFailure = 5,
  kExitSuccess = 6,
  kExitSilent = 7,
};

// Ends the installation with the exit code: closes what is open in the install log, stops
// logging, unloads the window (unless it is the background form) and ends the process with
// the code.
void QuitSetup(Setup& setup, forms::Form* window, int code);

}  // namespace driver
