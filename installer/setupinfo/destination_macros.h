#pragma once
// Destination macros at the start of a directory text.

#include <string>

struct Setup;

namespace setupinfo {

// Stage of the main sequence and the file-line parser; until the macros are built the text
// comes back as it was written.
inline std::string ResolveDestinationMacro(Setup&, const std::string& text) { return text; }

}  // namespace setupinfo
