#include "installer/platform/profile_entry.h"

#include <vector>

namespace platform {
namespace {

// No value is this long; a reader that still fills the buffer is taken at its word.
constexpr DWORD kLongestRead = 1u << 20;

// What the reader gives, the buffer grown until it fits: a value, or a list of names (each
// ended by a NUL) when the section or the key is null.
std::string ReadWhole(LPCSTR section, LPCSTR key, LPCSTR fallback, const std::string& file,
                      const ProfileStringRead& read) {
  std::vector<char> buffer(256);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD count = read(section, key, fallback, buffer.data(), size, file.c_str());
    // A value that does not fit comes back as size - 1 characters, a list as size - 2.
    if (count + 2 < size || size >= kLongestRead) return std::string(buffer.data(), count);
    buffer.assign(buffer.size() * 2, '\0');
  }
}

// The names of a list, each ended by a NUL.
std::vector<std::string> NamesOf(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

std::optional<std::string> ProfileEntryValue(const std::string& file, const std::string& section,
                                             const std::string& key,
                                             const ProfileStringRead& read) {
  // The reader gives its fallback for an entry that is not there, and an entry's value
  // whatever the fallback: an entry that gives each of two fallbacks is not there.
  constexpr char kFirstFallback[] = "\x01";
  constexpr char kSecondFallback[] = "\x02";
  std::string value = ReadWhole(section.c_str(), key.c_str(), kFirstFallback, file, read);
  if (value != kFirstFallback) return value;
  if (ReadWhole(section.c_str(), key.c_str(), kSecondFallback, file, read) == kSecondFallback)
    return std::nullopt;
  return value;
}

bool ProfileFileHoldsEntries(const std::string& file, const ProfileStringRead& read) {
  for (const std::string& section : NamesOf(ReadWhole(nullptr, nullptr, "", file, read)))
    if (!NamesOf(ReadWhole(section.c_str(), nullptr, "", file, read)).empty()) return true;
  return false;
}

}  // namespace platform
