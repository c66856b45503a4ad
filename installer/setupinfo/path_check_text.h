#pragma once
// The decisions of the path checks that need nothing but the text of the path.

#include <optional>
#include <string>

namespace setupinfo {

// True when the text has a backslash at or after its third character: a drive and colon
// alone, or a name with no separator, names no directory.
bool HasSeparatorFromThirdCharacter(const std::string& text);

// The text without one trailing backslash. A drive root keeps it: "C:" alone would be read as
// the current directory of drive C:, not its root.
std::string WithoutTrailingSeparator(const std::string& text);

// True when the full path holds a character that no Windows file name may hold: a control
// character, one of < > " | * ?, or a colon anywhere but after the drive letter.
bool HasInvalidPathCharacters(const std::string& full_path);

// What is listed to see whether the drive or network share of the path can be read:
// "\\srv\pub\*" for a network path, "C:\*" for a drive path, "*" (the current directory) for
// a relative one. Nothing for a network path that names no share, which cannot be read.
std::optional<std::string> DriveListingPattern(const std::string& path);

// The number (0 = A:) of the drive that a drive path begins with; nothing for any other path.
std::optional<int> DriveNumberOf(const std::string& path);

}  // namespace setupinfo
