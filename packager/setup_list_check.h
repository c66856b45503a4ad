#pragma once
// Checking a setup information file as the installer will read it: every section it reads,
// every line through its own rules, and what an installation would meet only later on (a
// source file missing from its disk, a size or date that differs from the file, split pieces
// that do not add up, a key gap that ends a section early, a destination macro that does
// not exist).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/setupinfo/file_line.h"

namespace packager {

struct Finding {
  std::string section;
  std::string key;      // empty for a finding about the whole section
  int line_number = 0;  // of SETUP.LST; 0 when the finding is about something missing
  std::string reason;
  bool operator==(const Finding&) const = default;
};

// What the check needs to know of a source file on a disk.
struct SourceFile {
  std::int64_t size = 0;
  setupinfo::LineDate date;  // the day of its last change, in UTC
};

// The source file of that name on that disk; nothing when the disk does not hold it.
using SourceLookup =
    std::function<std::optional<SourceFile>(int disk, const std::string& source_name)>;

// Every finding in the file's text, in the order the installer would meet them. Without a
// lookup only the text is checked.
std::vector<Finding> CheckSetupList(std::string_view setup_list,
                                    const SourceLookup& sources = nullptr);

// "SECTION KEY (line N): REASON", one finding a line.
std::string FindingText(const Finding& finding);

}  // namespace packager
