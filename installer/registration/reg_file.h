#pragma once
// What a registry file will change, read from its text before the registry editor merges it:
// the keys it writes with the values it sets or deletes in each, and the keys it deletes.
// Only the names are read; the data is left to the registry editor.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace registration {

struct RegFileKey {
  std::string hive;  // always the long name: "HKEY_LOCAL_MACHINE"
  std::string path;  // below the hive, as written; empty for the hive itself
  // The names of the values it sets or deletes, each once, in file order; "" is the default
  // value (written @).
  std::vector<std::string> values;

  // "HKEY_LOCAL_MACHINE\SOFTWARE\Tarn Ridge", or the hive alone.
  std::string FullName() const;
};

struct RegFileChanges {
  // In file order; a key named a second time (in any letter case) adds its values to the
  // first.
  std::vector<RegFileKey> keys;
  // Full names, long hive names, in file order: the "[-...]" lines.
  std::vector<std::string> deleted_keys;
};

struct RegFileError {
  std::size_t line = 0;  // 1-based; the first line of a continued value
  std::string reason;
};

// Reads a registry file of the registry editor's text format ("REGEDIT4" or
// "Windows Registry Editor Version 5.00" on its first line, ANSI text). Anything it cannot be
// sure how the registry editor would read is an error, so that nothing is merged that the
// caller could not account for.
std::variant<RegFileChanges, RegFileError> ParseRegFile(std::string_view bytes);

}  // namespace registration
