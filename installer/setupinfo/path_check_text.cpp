/*
 * Judges paths by character position: a colon in second place marks a drive path whatever stands
 * before it, and only DriveNumberOf also asks for a letter there.
 */
#include "installer/setupinfo/path_check_text.h"

#include <cctype>
#include <string_view>

#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

bool IsDrivePath(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

}  // namespace

bool HasSeparatorFromThirdCharacter(const std::string& text) {
  // A text shorter than two characters is simply not found, so no length check is needed; "C:\"
  // passes with its backslash at index 2.
  return text.find('\\', 2) != std::string::npos;
}

std::string WithoutTrailingSeparator(const std::string& text) {
  bool drive_root = text.size() == 3 && IsDrivePath(text);
  if (text.empty() || text.back() != '\\' || drive_root) return text;
  return text.substr(0, text.size() - 1);
}

bool HasInvalidPathCharacters(const std::string& full_path) {
  constexpr std::string_view kNeverInNames = "<>\"|*?";
  for (std::size_t at = 0; at < full_path.size(); ++at) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    unsigned char c = static_cast<unsigned char>(full_path[at]);
    if (c < 0x20 || kNeverInNames.find(static_cast<char>(c)) != std::string_view::npos) return true;
    if (c == ':' && at != 1) return true;
  }
  return false;
}

std::optional<std::string> DriveListingPattern(const std::string& path) {
  if (text::IsUncPath(path)) {
    std::optional<std::string> share = text::UncShareRoot(path);
    // A server alone ("\\srv\") names no share.
    if (!share || share->back() == '\\') return std::nullopt;
    return *share + "\\*";
  }
  if (IsDrivePath(path)) return path.substr(0, 2) + "\\*";
  return "*";
}

std::optional<int> DriveNumberOf(const std::string& path) {
  if (!IsDrivePath(path) || !std::isalpha(static_cast<unsigned char>(path[0]))) return std::nullopt;
  // Both "c:" and "C:" give 2.
  return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
}

}  // namespace setupinfo
