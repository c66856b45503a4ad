#pragma once
// One run of the removal program, from its command line to its exit code.

#include <functional>
#include <string>

namespace removal {

enum ExitCode {
  kExitDone = 0,           // everything was removed or put back
  kExitUsage = 1,          // the command line is not the program's
  kExitUnreadableLog = 2,  // the log cannot be read or is no sound install log: nothing removed
  kExitLeftSome = 3,       // some things are left (listed); a second run finishes them
  kExitDeclined = 4,       // the user chose not to remove the application
};

// after_point is called each time one of the program's own records is on the disk and after
// each undo step it carries out: the test build of the program stops there, as if killed.
int RunRemoval(const std::string& command_line, const std::function<void()>& after_point = {});

}  // namespace removal
