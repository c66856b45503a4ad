#pragma once
// One run of the removal program, from its command line to its exit code.

#include <string>

namespace removal {

enum ExitCode {
  kExitDone = 0,           // everything was removed or put back
  kExitUsage = 1,          // the command line is not the program's
  kExitUnreadableLog = 2,  // the log cannot be read or is no sound install log: nothing removed
  kExitLeftSome = 3,       // some things are left (listed); a second run finishes them
  kExitDeclined = 4,       // the user chose not to remove the application
};

int RunRemoval(const std::string& command_line);

}  // namespace removal
