#pragma once
// The destination macros as text: which macro a directory text begins with, and how the
// text becomes a directory once the macro's replacement is known. No Windows dependency; the
// replacements themselves come from destination_macros.h.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace setupinfo {

enum class DestinationMacro {
  kAppPath,            // "$(AppPath)"
  kWinPath,            // "$(WinPath)"
  kWinSysPath,         // "$(WinSysPath)"
  kWinSysPathSysFile,  // "$(WinSysPathSysFile)"
  kProgramFiles,       // "$(ProgramFiles)"
  kCommonFiles,        // "$(CommonFiles)"
  kCommonFilesSys,     // "$(CommonFilesSys)"
  kDataAccessPath,     // "$(MSDAOPath)"
};

// The macro of that name, "$(" and ")" included, letter case ignored.
std::optional<DestinationMacro> DestinationMacroNamed(std::string_view name);

// The directory a text of the setup information file stands for. A known macro at its start
// is replaced (asking replacement_of for that macro only), the replacement given a trailing
// backslash and a backslash right after the macro dropped; a text with no drive, no root and
// no known macro is taken relative to the destination directory; any other text stays as it is.
std::string ExpandDestinationMacro(
    const std::string& text, const std::string& destination_directory,
    const std::function<std::string(DestinationMacro)>& replacement_of);

}  // namespace setupinfo
