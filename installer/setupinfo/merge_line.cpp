/*
 * Sorts a line by its first character and first "=", while the caller's section text carries the
 * latest header from one call to the next.
 */
#include "installer/setupinfo/merge_line.h"

namespace setupinfo {

std::optional<IniEntry> MergeEntryOf(const std::string& line, std::string& section) {
  if (!line.empty() && line.front() == '[') {
    std::size_t close = line.find(']');
    // "[]" makes the section empty, so entries after it are dropped until a named header comes.
    if (close != std::string::npos) section = line.substr(1, close - 1);
    return std::nullopt;
  }
  if (!line.empty() && line.front() == ';') return std::nullopt;
  std::size_t equals = line.find('=');
  if (equals == std::string::npos || section.empty()) return std::nullopt;
  return IniEntry{section, line.substr(0, equals), line.substr(equals + 1)};
}

}  // namespace setupinfo
