// Long path names built from directory listings: Windows NT 4.0's kernel32 has no
// GetLongPathNameA, but FindFirstFileA answers with the long name of an entry given either of
// its names.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"

namespace platform::toolkit {
namespace {

constexpr const char* kSeparators = "\\/";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the start of the path that names no entry of its own and is kept as typed:
// "\\server\share\", "C:\", "C:", "\" or nothing.
size_t KeptPrefixLength(const std::string& path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t server_end = path.find_first_of(kSeparators, 2);
    if (server_end == std::string::npos) return path.size();
    size_t share_end = path.find_first_of(kSeparators, server_end + 1);
    return share_end == std::string::npos ? path.size() : share_end + 1;
  }
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

bool IsKeptComponent(const std::string& component) {
  return component.empty() || component == "." || component == "..";
}

// The long name of the entry at the path, or nothing when there is none. A wildcard would
// make the listing answer with whatever entry it matches first.
std::optional<std::string> LongNameOfEntry(const std::string& path,
                                           const std::string& component) {
  if (component.find_first_of("*?") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileA(path.c_str(), &entry));
  if (!find) return std::nullopt;
  return std::string(entry.cFileName);
}

// The path with each component replaced by its entry's long name; nothing when a component
// does not exist.
std::optional<std::string> LongForm(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  size_t start = KeptPrefixLength(path);
  std::string result = path.substr(0, start);
  bool looked_up = false;
  while (start < path.size()) {
    size_t end = path.find_first_of(kSeparators, start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (IsKeptComponent(component)) {
      result += component;
    } else {
      auto long_name = LongNameOfEntry(result + component, component);
      if (!long_name) return std::nullopt;
      result += *long_name;
      looked_up = true;
    }
    if (end < path.size()) result += path[end];
    start = end + 1;
  }
  // A root, a share or dots alone: nothing was listed, so ask whether the place exists at all.
  if (!looked_up && GetFileAttributesA(result.c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  return result;
}

}  // namespace

long LongPathName(const std::string& path, char* buffer, long size) {
  auto long_form = LongForm(path);
  if (!long_form || !buffer || size <= 0 ||
      long_form->size() >= static_cast<unsigned long>(size))
    return 0;
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::memcpy(buffer, long_form->data(), long_form->size());
  return static_cast<long>(long_form->size());
}

std::string LongPathOrSame(const std::string& path) {
  std::string buffer(MAX_PATH + 1, '\0');
  long length = LongPathName(path, buffer.data(), static_cast<long>(buffer.size()));
  if (length <= 0 || length >= static_cast<long>(buffer.size())) return path;
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::string FullPathOrSame(const std::string& path) {
  DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::string buffer(needed, '\0');
  char* name_part = nullptr;
  DWORD length = GetFullPathNameA(path.c_str(), needed, buffer.data(), &name_part);
  if (length == 0 || length >= needed) return path;
  buffer.resize(length);
  return buffer;
}

}  // namespace platform::toolkit
