#pragma once
// Quoting a path for a command line, or a name for a field of a file line.

#include <string>

namespace text {

// The path in double quotes when it holds a blank or a comma, else unchanged.
std::string QuotePathIfNeeded(const std::string& path);

}  // namespace text
