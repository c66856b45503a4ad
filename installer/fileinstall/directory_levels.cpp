#include "installer/fileinstall/directory_levels.h"

#include <optional>

#include "installer/text/path_text.h"

namespace fileinstall {

DirectoryLevels DirectoryLevelsOf(const std::string& path) {
  std::string directory = path;
  text::AddPathSeparator(directory);

  // A network server cannot be made like a directory: a network path's levels begin below
  // its share. Any other path's begin after its first backslash, which a drive root ends.
  std::size_t root_end = directory.find('\\');
  std::optional<std::string> share = text::UncShareRoot(directory);
  if (share && share->size() < directory.size()) root_end = share->size();

  DirectoryLevels result;
  result.root = directory.substr(0, root_end + 1);
  for (std::size_t at = directory.find('\\', root_end + 1); at != std::string::npos;
       at = directory.find('\\', at + 1)) {
    if (directory[at - 1] != '\\') result.levels.push_back(directory.substr(0, at));
  }
  return result;
}

}  // namespace fileinstall
