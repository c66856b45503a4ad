#pragma once
// Taking a directory path apart into the levels that are made one after another.

#include <string>
#include <vector>

namespace fileinstall {

struct DirectoryLevels {
  // What is never made, only used: the drive root ("C:\") or, for a network path, the share
  // ("\\srv\pub\"); for any other path, the text up to and including its first backslash.
  std::string root;
  // Every level below the root as a full path without a trailing backslash, outermost first.
  std::vector<std::string> levels;
};

// The levels of the path, a backslash added at its end when it has none. Doubled backslashes
// name no level of their own.
DirectoryLevels DirectoryLevelsOf(const std::string& path);

}  // namespace fileinstall
