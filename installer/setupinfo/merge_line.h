#pragma once
// What one line of a profile file being merged into another means (see MergeIniFile).

#include <optional>
#include <string>

namespace setupinfo {

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
  bool operator==(const IniEntry&) const = default;
};

// Reads one line with the section in force before it; a section header ("[name]") changes
// section in place, one without its closing bracket changes nothing. Gives the entry to merge
// for a key=value line inside a section, key and value exactly as written (the value may hold
// further "="). Gives nothing for headers, ";" comments, lines without "=" and lines before
// the first section.
std::optional<IniEntry> MergeEntryOf(const std::string& line, std::string& section);

}  // namespace setupinfo
