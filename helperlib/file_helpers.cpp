#include "helperlib/file_helpers.h"

#include <algorithm>
#include <cctype>

namespace helperlib {

namespace {

constexpr std::string_view kReplacementName = "NewLogFile.LOG";
// For a log that itself carries kReplacementName, which must not be written over before it is
// replaced.
constexpr std::string_view kOtherReplacementName = "NewLogFile.TMP";

struct PathParts {
  std::size_t name_start = 0;                     // just past the directory part
  std::size_t last_dot = std::string_view::npos;  // in the file name
};

// One scan, character by character, so that a trail byte is never read as a byte of its own.
PathParts SplitPath(std::string_view path, LeadBytePredicate is_lead_byte) {
  PathParts parts;
  std::size_t at = 0;
  if (path.size() >= 2 && !is_lead_byte(static_cast<unsigned char>(path[0])) && path[1] == ':')
    at = parts.name_start = 2;
  while (at < path.size()) {
    const char c = path[at];
    if (is_lead_byte(static_cast<unsigned char>(c)) && at + 1 < path.size()) {
      at += 2;
      continue;
    }
    if (c == '\\' || c == '/') {
      parts.name_start = at + 1;
      parts.last_dot = std::string_view::npos;
    } else if (c == '.') {
      parts.last_dot = at;
    }
    ++at;
  }
  return parts;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

ProductVersion ProductVersionFromFields(std::uint32_t product_ms, std::uint32_t product_ls) {
  return {static_cast<std::uint16_t>(product_ms >> 16), static_cast<std::uint16_t>(product_ms),
          static_cast<std::uint16_t>(product_ls >> 16), static_cast<std::uint16_t>(product_ls)};
}

bool IsVersionLower(const ProductVersion& version, const ProductVersion& than) {
  return version < than;
}

std::string_view FileExtension(std::string_view path, LeadBytePredicate is_lead_byte) {
  const PathParts parts = SplitPath(path, is_lead_byte);
  if (parts.last_dot == std::string_view::npos) return {};
  std::size_t end = parts.last_dot + 1;
  while (end < path.size()) {
    const std::size_t width =
        is_lead_byte(static_cast<unsigned char>(path[end])) && end + 1 < path.size() ? 2 : 1;
    if (end + width - parts.last_dot > kPathComponentLimit) break;
    end += width;
  }
  return path.substr(parts.last_dot + 1, end - parts.last_dot - 1);
}

std::string ReplacementLogPath(std::string_view log_path, LeadBytePredicate is_lead_byte) {
  const std::size_t name_start = SplitPath(log_path, is_lead_byte).name_start;
  const std::string_view name = EqualIgnoringCase(log_path.substr(name_start), kReplacementName)
                                    ? kOtherReplacementName
                                    : kReplacementName;
  return std::string(log_path.substr(0, name_start)) + std::string(name);
}

std::string RemovePrinterDriverEntries(std::string_view log) {
  std::string kept;
  kept.reserve(log.size());
  int lines_to_drop = 0;
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    const bool has_break = end != std::string_view::npos;
    std::string_view line = log.substr(0, end);
    log.remove_prefix(has_break ? end + 1 : log.size());
    if (has_break && line.ends_with('\r')) line.remove_suffix(1);
    if (lines_to_drop > 0) {
      --lines_to_drop;
    } else if (line.find(kPrinterDriverModule) != std::string_view::npos) {
      lines_to_drop = kLogEntryLines - 1;
    } else {
      kept += line;
      if (has_break) kept += "\r\n";
    }
  }
  return kept;
}

}  // namespace helperlib
