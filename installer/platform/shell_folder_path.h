#pragma once
// The shell's own folders, asked for at run time: Windows NT 3.51's shell has no such call,
// and a static import would keep a program from loading there at all.

#include <string>

#include "installer/platform/win_handles.h"

namespace platform {

// Keeps the shell's library loaded while it lives. Each question below loads the library for
// itself; with none holding it, each would also map and unmap it anew, which costs several
// milliseconds a time. Where the library cannot be loaded, holds nothing.
class ShellLibraryHold {
 public:
  ShellLibraryHold();

 private:
  UniqueLibrary library_;
};

// The folder's path (a CSIDL_ number), without a trailing backslash; empty when the shell
// cannot say (no such call, no such folder on this system).
std::string ShellFolderPath(int folder);

// The desktop that all users share: the shell's, else its place on Windows NT 4.0,
// "<Windows directory>\Profiles\All Users\Desktop". Without a trailing backslash; empty when the
// Windows directory cannot be read.
std::string CommonDesktopFolder();

}  // namespace platform
