#pragma once
// Registry access by full key names, logged writes, and the App Paths entry.

#include <string>

struct Setup;

namespace registry {

// Stage of the main sequence; until the registry helpers are built it writes nothing.
void RegisterAppPath(Setup& setup, const std::string& exe_name, const std::string& directory,
                     const std::string& path_value);

}  // namespace registry
