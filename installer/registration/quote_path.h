#pragma once
// Quoting a path for a command line.

#include <string>

namespace registration {

// The path in double quotes when it holds a blank or a comma, else unchanged.
std::string QuotePathIfNeeded(const std::string& path);

}  // namespace registration
