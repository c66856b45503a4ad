/*
 * Compares, searches and splits paths as plain text, without asking the system; ParentDirectory
 * gets the current directory from a function its caller passes in. The comparisons that ignore
 * letter case all rest on SameLetter, which works byte by byte.
 */
#include "installer/text/path_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace text {
namespace {

bool SameLetter(char x, char y) {
  // The casts matter: std::tolower is undefined for negative values, which a plain char above 127
  // can have.
  return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes go first because std::equal would otherwise read past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view part, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                           part.begin(), part.end(), SameLetter);
  // An empty part is found at from itself, even when that is the end of the text.
  if (found == text.end() && !part.empty()) return std::string_view::npos;
  return static_cast<std::size_t>(found - text.begin());
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return FindIgnoringCase(text, part) != std::string_view::npos;
}

bool SameDirectory(std::string_view a, std::string_view b) {
  auto without_separator = [](std::string_view path) {
    // Only one backslash is dropped, so "C:\APP\" matches "c:\app" but "C:\APP\\" does not.
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return path;
  };
  return SameIgnoringCase(without_separator(a), without_separator(b));
}

std::string WithoutTrailingBlanks(const std::string& text) {
  // Only spaces count here; a tab at the end stays, unlike in BlanksTrimmed.
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string_view BlanksTrimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string TextBeforeNul(const std::string& text) { return text.substr(0, text.find('\0')); }

void AddPathSeparator(std::string& path) {
  // Trailing blanks go before the separator is added: "C:\APP " becomes "C:\APP\".
  std::string trimmed = WithoutTrailingBlanks(path);
  if (trimmed.empty() || trimmed.back() != '\\') path = trimmed + '\\';
}

bool IsUncPath(const std::string& path) {
  // Every run of up to two characters found in this text is a pair of separators (or one).
  constexpr std::string_view kSeparatorRuns = "\\\\//\\";
  return kSeparatorRuns.find(std::string_view(path).substr(0, 2)) != std::string_view::npos;
}

std::optional<std::string> UncShareRoot(const std::string& path) {
  if (!IsUncPath(path)) return std::nullopt;
  // The search starts behind the two leading separators: "\\srv\pub\dir" has its next backslashes
  // at 5 and 9, which gives "\\srv\pub". "\\srv" names no share and gives nothing.
  std::size_t after_server = path.find('\\', 2);
  if (after_server == std::string::npos) return std::nullopt;
  std::size_t after_share = path.find('\\', after_server + 1);
  if (after_share == std::string::npos) return path;
  return path.substr(0, after_share);
}

std::string FileNamePart(const std::string& path) {
  // The colon counts as well, so "C:A.EXE" gives "A.EXE".
  std::size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string ParentDirectory(const std::string& path,
                            const std::function<std::string()>& current_directory) {
  std::string text = path;
  std::replace(text.begin(), text.end(), '/', '\\');
  std::size_t n = text.size();  // a length: the first n characters are the candidate
  // "APP\" takes this branch and gives "APP". "C:\APP\A.EXE" takes the other, which steps back to
  // "C:\APP\", and the last backslash is dropped at the end. "A.EXE" steps back to nothing and
  // gets the current directory.
  if (!text.empty() && text.find('\\') == text.size() - 1) {
    // The only separator is the last character: the directory is what comes before it.
    if (n > 1) --n;
  } else {
    while (n > 0 && text[n - 1] != '\\') --n;
  }
  std::string result;
  if (n > 0) {
    result = text.substr(0, n);
    if (result.back() == ':') result += '\\';
  } else {
    result = current_directory();
  }
  // Applies to roots too: "C:\A.EXE" gives "C:", so callers that need the root must add the
  // separator again.
  if (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

void QuotesToApostrophes(std::string& text) { std::replace(text.begin(), text.end(), '"', '\''); }

}  // namespace text
