/*
 * Turns the bytes of a profile file into nested maps of sections and keys and answers lookups from
 * them. Each line is cut out, classified into views of the caller's bytes, and then copied into
 * the maps by the constructor, so the index does not depend on those bytes afterwards. File names
 * and asked names pass through the same letter folding, and a change to one side alone would make
 * lookups miss. Shaping an answer for a buffer is separate: a caller hands a found value, or the
 * prepared default, to AnswerInto.
 */
#include "installer/platform/profile_index.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// The blanks around names and values in a file.
bool IsFileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

// The blanks around an asked name: CR and LF too, which a line of the file cannot hold.
bool IsAskedBlank(char c) { return IsFileBlank(c) || c == '\r' || c == '\n'; }

template <typename Blank>
std::string_view Trimmed(std::string_view text, Blank blank) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && blank(text[start])) ++start;
  while (end > start && blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// Up to the first NUL.
std::string_view UpToNul(std::string_view text) {
  std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// A name as it is compared: A-Z as a-z.
std::string ComparedName(std::string_view text) {
  std::string name(text);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// Unlike FileText this does not cut at a NUL, so an asked name with a NUL inside matches nothing:
// stored names never hold one.
std::string AskedName(std::string_view text) { return ComparedName(Trimmed(text, IsAskedBlank)); }

// A name or value of the file: trimmed, cut at a NUL.
std::string_view FileText(std::string_view text) { return UpToNul(Trimmed(text, IsFileBlank)); }

ProfileLine LineOf(std::string_view line) {
  std::string_view text = Trimmed(line, IsFileBlank);
  if (!text.empty() && text.front() == '[') {
    // The last ']' closes the name, so "[a]b]x" names "a]b". Without a ']' the line falls through
    // to the '=' test, and "[a=1" is the key "[a".
    std::size_t close = text.rfind(']');
    if (close != std::string_view::npos && close > 0)
      return {ProfileLine::Kind::kSection, FileText(text.substr(1, close - 1)), {}};
  }
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {ProfileLine::Kind::kIgnored, {}, {}};
  return {ProfileLine::Kind::kKey, FileText(text.substr(0, equals)),
          FileText(text.substr(equals + 1))};
}

}  // namespace

void ForEachTextLine(std::string_view text,
                     const std::function<void(int line_number, std::string_view line)>& take) {
  int line_number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // CR LF counts as one break: in "a\r\nb" end is 1, start becomes 2 and then 3. LF CR is two
    // breaks with an empty line between, and empty lines are numbered too.
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
    take(++line_number, line);
  }
}

void ForEachProfileLine(std::string_view bytes,
                        const std::function<void(int line_number, const ProfileLine& line)>& take) {
  ForEachTextLine(
      bytes, [&take](int line_number, std::string_view line) { take(line_number, LineOf(line)); });
}

ProfileIndex::ProfileIndex(std::string_view bytes) {
  // The section with the empty name comes first, whether or not lines come before a header.
  Keys* current = &sections_[""];
  // The pointer current stays good while sections are added, because an unordered_map does not
  // move its elements when it rehashes.
  ForEachProfileLine(bytes, [&](int, const ProfileLine& line) {
    if (line.kind == ProfileLine::Kind::kSection) {
      // A section seen before keeps its keys; this one's are never found.
      auto [section, fresh] = sections_.try_emplace(ComparedName(line.name));
      // Null makes the keys that follow be skipped until the next new section. A "[]" header has
      // this effect too, since the empty name is already in the map.
      current = fresh ? &section->second : nullptr;
    } else if (line.kind == ProfileLine::Kind::kKey && current) {
      // try_emplace leaves an existing key alone, which is how the first of two equal keys wins.
      current->try_emplace(ComparedName(line.name), line.value);
    }
  });
}

// The pointer leads into the index and must not outlive it. A key with an empty value gives a
// pointer to an empty string, not null.
const std::string* ProfileIndex::Find(std::string_view section, std::string_view key) const {
  auto found_section = sections_.find(AskedName(section));
  if (found_section == sections_.end()) return nullptr;
  auto found_key = found_section->second.find(AskedName(key));
  if (found_key == found_section->second.end()) return nullptr;
  return &found_key->second;
}

bool IsQuoted(std::string_view text) {
  return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
         text.back() == text.front();
}

bool HasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

std::size_t AnswerInto(std::string_view text, char* buffer, std::size_t size) {
  if (size == 0) return 0;
  std::string_view shown = text;
  std::size_t count;
  if (IsQuoted(text)) {
    shown = text.substr(1, text.size() - 2);
    // For "abc" in quotes, 5 bytes give 3 characters, 4 bytes give 2 and 2 bytes give 1.
    count = size >= shown.size() + 2 ? shown.size()
                                     : std::min(size - 1, shown.empty() ? 0 : shown.size() - 1);
  } else {
    count = std::min(size - 1, shown.size());
  }
  // In each branch count is at most size - 1, which leaves room for the NUL.
  std::memcpy(buffer, shown.data(), count);
  buffer[count] = '\0';
  return count;
}

std::string_view DefaultText(const char* fallback) {
  // The result is a view of the caller's string, so that string must live as long as the view is
  // used.
  std::string_view text = fallback ? fallback : "";
  while (text.size() > 1 && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace platform
