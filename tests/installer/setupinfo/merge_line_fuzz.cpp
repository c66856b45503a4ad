// The reading of a profile file being merged, line by line, on any bytes: an input is a run of
// lines separated by line feeds, read in order with the section in force carried from line to
// line as MergeIniFile carries it. Besides the sanitizers' own findings, a broken promise
// aborts: every key=value line in a section merges, and nothing else; an entry is its line
// exactly, key, "=" and value, in the section in force; only a header changes the section; and
// the entries, written out again as a profile file of their own, read back as the same entries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/setupinfo/merge_line.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;
using setupinfo::IniEntry;

std::vector<IniEntry> EntriesOf(const std::string& text) {
  std::vector<IniEntry> entries;
  std::string section;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    std::string before = section;
    std::optional<IniEntry> entry = setupinfo::MergeEntryOf(line, section);
    Require(section == before || line.starts_with('['), "only a header changes the section");
    bool key_value = !line.starts_with('[') && !line.starts_with(';') &&
                     line.find('=') != std::string::npos;
    Require(entry.has_value() == (key_value && !section.empty()),
            "every key=value line in a section merges, and nothing else");
    if (entry) {
      Require(entry->section == section, "an entry is in the section in force");
      Require(entry->key + "=" + entry->value == line && entry->key.find('=') == std::string::npos,
              "an entry is its line, split at the first '='");
      entries.push_back(std::move(*entry));
    }
    if (end == std::string::npos) return entries;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<IniEntry> entries = EntriesOf(std::string(reinterpret_cast<const char*>(data), size));
  std::string written;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].section != entries[i - 1].section)
      written += "[" + entries[i].section + "]\n";
    written += entries[i].key + "=" + entries[i].value + "\n";
  }
  Require(EntriesOf(written) == entries, "the entries, written again, read back the same");
  return 0;
}
