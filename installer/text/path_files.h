#pragma once
// Path helpers that ask the system: long and short forms of paths, whether files and
// directories exist, drive types, the current directory, and which system and shell are
// running.

#include <string>

namespace text {

// The long form of an existing path, from the setup toolkit. Throws
// platform::SetupError(kErrorFileNotFound) when it cannot be had.
std::string LongPathOf(const std::string& path);

// The short (8.3) form of an existing path. Throws platform::SetupError(kErrorFileNotFound)
// when it cannot be had.
std::string ShortPathOf(const std::string& path);

// True when a file of that name (one trailing backslash ignored) can be opened for reading.
// A directory, a device, a missing file and a file that cannot be read answer false.
bool IsExistingFile(const std::string& path);

// True when the directory exists and a listing of it finds an entry: any directory but an
// empty drive root. A file answers false. Never fails.
bool IsExistingDirectory(const std::string& path);

// The Windows drive-type code of the drive with this number (0 = A:), as GetDriveTypeA gives
// it: 1 (no root directory) for a letter without a drive, and for a number past Z.
unsigned DriveTypeOf(int drive_number);

// The current directory of the process, without a trailing separator except for a root;
// empty when it cannot be had.
std::string CurrentDirectory();

// The directory part of the path without a trailing separator; for a path without one, the
// current directory of the process (empty should even that fail).
std::string ParentDirectory(const std::string& path);

// True on Windows NT.
bool IsWindowsNT();

// True on Windows 95, and on Windows NT with the Windows 95-style shell.
bool HasNewShell();

}  // namespace text
