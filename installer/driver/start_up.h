#pragma once
// What the installer needs from its surroundings before it reads the setup information file.

#include <string>

struct Setup;

namespace driver {

// The Windows and system directories, ending with a backslash; empty when the platform
// cannot say.
std::string WindowsDirectoryPath();
std::string SystemDirectoryPath();

// True when a file can be made in the directory (the scratch file is made and deleted).
bool IsDirectoryWritable(const std::string& directory);

// Sets the source directory, temporary log path and removal program path from the command
// line (the arguments, without the program's name); when the line is not usable, shows why
// and ends the installation.
void ParseCommandLine(Setup& setup, const std::string& command_line);

// The command line of this process without the program's own name.
std::string ProcessArguments();

}  // namespace driver
