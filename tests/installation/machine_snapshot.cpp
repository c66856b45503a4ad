// Prints what an installation left on the machine, in a stable text form that a test compares
// with the text it expects.
//
// Usage: machine_snapshot REQUEST_FILE
//
// Each line of the request file asks for one section of the print; empty lines and lines
// beginning with "#" are skipped:
//   files DIR     DIR and everything below it, depth first, names sorted without regard to
//                 case: a directory as its path with a backslash, a file as its path, its
//                 last-write time (UTC) and its file version
//   file PATH     one file the same way
//   contents PATH a directory and everything below it, or one file: each file as its path, its
//                 last-write time, size, attributes and the CRC-32 of its bytes (for comparing
//                 a machine with itself before and after, byte for byte)
//   text PATH     a text file (a settings file) line by line as it is, each line indented
//   names DIR     DIR and everything below it, each file as its path, last-write time and
//                 size only (quick enough for the whole Windows directory)
//   links DIR     DIR and everything below it, each file as its path only, and a shell link
//                 (".lnk") with its target, arguments and working directory
//   registry KEY  the key (a full name beginning with its hive), its values and every key
//                 below it, names sorted without regard to case
//   log PATH      the install log's records in order, without what differs from one run to
//                 the next (process ids, times, file times of before-images, checksums), each
//                 indented by the actions it is inside; then the actions counted by state,
//                 and the log's problems
// Environment variables in an argument (%APPDATA%) are expanded. Whatever is not there is
// printed as "(missing)". Exits with 0, or with 2 when the request
// cannot be read or holds a line of no known kind.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types they use.
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/install_log_format.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/registry/registry_text.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void SortIgnoringCase(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return Lower(a) < Lower(b);
  });
}

// Line feeds and carriage returns written out, so that every entry stays on one line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// ---- Files ----

std::string UtcTimeText(const FILETIME& time) {
  SYSTEMTIME utc{};
  if (!FileTimeToSystemTime(&time, &utc)) return "(no time)";
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", utc.wYear, utc.wMonth,
                utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
  return text;
}

std::string VersionText(const std::string& path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return "no version";
  std::vector<char> info(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path.c_str(), handle, size, info.data()) ||
      !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof(VS_FIXEDFILEINFO))
    return "no version";
  char text[64];
  std::snprintf(text, sizeof text, "version %u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                LOWORD(fixed->dwFileVersionLS));
  return text;
}

enum class FileDetail { kVersion, kContents, kNames, kLinks };

// "  -> TARGET ARGUMENTS (in DIRECTORY)" for a shell link, empty for any other file.
std::string LinkText(const std::string& path) {
  if (path.size() < 4 || Lower(path.substr(path.size() - 4)) != ".lnk") return "";
  platform::ComPtr<IShellLinkA> link;
  platform::ComPtr<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.put_void())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())))
    return "  (no link object)";
  wchar_t wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  char target[MAX_PATH] = {}, arguments[1024] = {}, directory[MAX_PATH] = {};
  if (FAILED(file->Load(wide, STGM_READ)) || FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) ||
      FAILED(link->GetArguments(arguments, sizeof arguments)) ||
      FAILED(link->GetWorkingDirectory(directory, MAX_PATH)))
    return "  (cannot be read)";
  return std::string("  -> ") + target + " " + arguments + " (in " + directory + ")";
}

struct FoundFile {
  std::string path;
  DWORD attributes;
  FILETIME last_write;
  std::uint64_t size;
};

void PrintFile(const FoundFile& file, FileDetail detail) {
  std::string time = UtcTimeText(file.last_write);
  switch (detail) {
    case FileDetail::kVersion:
      std::printf("%s  %s  %s\n", file.path.c_str(), time.c_str(),
                  VersionText(file.path).c_str());
      return;
    case FileDetail::kNames:
      std::printf("%s  %s  %llu bytes\n", file.path.c_str(), time.c_str(),
                  static_cast<unsigned long long>(file.size));
      return;
    case FileDetail::kLinks:
      std::printf("%s%s\n", file.path.c_str(), LinkText(file.path).c_str());
      return;
    case FileDetail::kContents: {
      std::string bytes;
      std::string crc = "(cannot be read)";
      if (platform::ReadWholeFile(file.path, bytes) == ERROR_SUCCESS) {
        char text[16];
        std::snprintf(text, sizeof text, "crc %08lx",
                      static_cast<unsigned long>(platform::Crc32(bytes)));
        crc = text;
      }
      std::printf("%s  %s  %llu bytes  attributes %lu  %s\n", file.path.c_str(), time.c_str(),
                  static_cast<unsigned long long>(file.size),
                  static_cast<unsigned long>(file.attributes), crc.c_str());
      return;
    }
  }
}

void PrintTree(const std::string& directory, FileDetail detail) {
  std::printf("%s\\\n", directory.c_str());
  WIN32_FIND_DATAA found{};
  platform::UniqueFind find(FindFirstFileA((directory + "\\*").c_str(), &found));
  if (!find) return;
  std::vector<FoundFile> entries;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    entries.push_back({directory + "\\" + name, found.dwFileAttributes, found.ftLastWriteTime,
                       (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow});
  } while (FindNextFileA(find.get(), &found));
  std::sort(entries.begin(), entries.end(), [](const FoundFile& a, const FoundFile& b) {
    return Lower(a.path) < Lower(b.path);
  });
  for (const FoundFile& entry : entries) {
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) PrintTree(entry.path, detail);
    else PrintFile(entry, detail);
  }
}

void PrintFiles(std::string directory, FileDetail detail) {
  while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  DWORD attributes = GetFileAttributesA(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    std::printf("%s\\ (missing)\n", directory.c_str());
    return;
  }
  PrintTree(directory, detail);
}

void PrintOneFile(const std::string& path, FileDetail detail) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    std::printf("%s (missing)\n", path.c_str());
    return;
  }
  PrintFile({path, data.dwFileAttributes, data.ftLastWriteTime,
             (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow},
            detail);
}

// A directory with everything below it, or one file.
void PrintContents(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    PrintFiles(path, FileDetail::kContents);
  else
    PrintOneFile(path, FileDetail::kContents);
}

// ---- Registry ----

std::optional<HKEY> HiveNamed(const std::string& name) {
  static const struct {
    const char* name;
    HKEY hive;
  } kHives[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                {"HKEY_USERS", HKEY_USERS}};
  for (const auto& hive : kHives)
    if (Lower(name) == Lower(hive.name)) return hive.hive;
  return std::nullopt;
}

std::string ValueText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  auto text_at = [&](DWORD from) {
    std::string text;
    for (DWORD i = from; i < size && data[i] != 0; ++i) text += static_cast<char>(data[i]);
    return text;
  };
  switch (type) {
    case REG_SZ:
      return "REG_SZ \"" + OneLine(text_at(0)) + "\"";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ \"" + OneLine(text_at(0)) + "\"";
    case REG_DWORD:
      if (size == 4) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        return "REG_DWORD " + std::to_string(number);
      }
      break;
    case REG_MULTI_SZ: {
      std::string out = "REG_MULTI_SZ";
      for (DWORD at = 0; at < size && data[at] != 0;) {
        std::string part = text_at(at);
        out += " \"" + OneLine(part) + "\"";
        at += static_cast<DWORD>(part.size()) + 1;
      }
      return out;
    }
    default:
      break;
  }
  std::string out = "type " + std::to_string(type) + ":";
  char hex[4];
  for (DWORD i = 0; i < size; ++i) {
    std::snprintf(hex, sizeof hex, " %02x", data[i]);
    out += hex;
  }
  return out;
}

void PrintKey(HKEY key, const std::string& name) {
  std::printf("[%s]\n", name.c_str());
  DWORD subkey_count = 0, longest_subkey = 0, value_count = 0, longest_value_name = 0,
        longest_data = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkey_count, &longest_subkey, nullptr,
                       &value_count, &longest_value_name, &longest_data, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    std::printf("  (cannot be read)\n");
    return;
  }
  struct Value {
    std::string name;
    std::string text;
  };
  std::vector<Value> values;
  for (DWORD index = 0; index < value_count; ++index) {
    std::string value_name(longest_value_name + 1, '\0');
    DWORD name_length = longest_value_name + 1;
    std::vector<BYTE> data(longest_data + 1);
    DWORD size = longest_data + 1;
    DWORD type = 0;
    if (RegEnumValueA(key, index, value_name.data(), &name_length, nullptr, &type, data.data(),
                      &size) != ERROR_SUCCESS)
      continue;
    value_name.resize(name_length);
    // What an uninstall entry records of its log changes with every run's times.
    bool of_the_log = value_name == registry::kInstallLogSizeValue ||
                      value_name == registry::kInstallLogDigestValue;
    values.push_back(
        {value_name, of_the_log ? "(that of the placed log)" : ValueText(type, data, size)});
  }
  std::sort(values.begin(), values.end(),
            [](const Value& a, const Value& b) { return Lower(a.name) < Lower(b.name); });
  for (const Value& value : values)
    std::printf("  %s = %s\n", value.name.empty() ? "@" : ("\"" + value.name + "\"").c_str(),
                value.text.c_str());

  std::vector<std::string> subkeys;
  for (DWORD index = 0; index < subkey_count; ++index) {
    std::string subkey(longest_subkey + 1, '\0');
    DWORD length = longest_subkey + 1;
    if (RegEnumKeyExA(key, index, subkey.data(), &length, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS)
      continue;
    subkey.resize(length);
    subkeys.push_back(subkey);
  }
  SortIgnoringCase(subkeys);
  for (const std::string& subkey : subkeys) {
    platform::UniqueRegKey child;
    if (RegOpenKeyExA(key, subkey.c_str(), 0, KEY_READ, child.put()) != ERROR_SUCCESS) {
      std::printf("[%s\\%s] (cannot be opened)\n", name.c_str(), subkey.c_str());
      continue;
    }
    PrintKey(child.get(), name + "\\" + subkey);
  }
}

// False when the name does not begin with a hive.
bool PrintRegistry(const std::string& name) {
  std::size_t slash = name.find('\\');
  std::optional<HKEY> hive = HiveNamed(name.substr(0, slash));
  if (!hive) return false;
  platform::UniqueRegKey key;
  std::string path = slash == std::string::npos ? "" : name.substr(slash + 1);
  if (RegOpenKeyExA(*hive, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
    std::printf("[%s] (missing)\n", name.c_str());
    return true;
  }
  PrintKey(key.get(), name);
  return true;
}

// ---- Install log ----

// The fields that stay the same from one run to the next: an ENABLE without its process id
// and time, a DISABLE without its time, and a before-image of a file that was there with
// "(time)" for its three times (the access time is that of the run; attributes, size and
// backup path stay).
std::vector<std::string> StableFields(const platform::LogRecord& record) {
  using platform::LogRecordKind;
  std::vector<std::string> fields = record.fields;
  if (record.kind == LogRecordKind::kEnable && fields.size() > 1) fields.resize(1);
  if (record.kind == LogRecordKind::kDisable) fields.clear();
  // id, FILE, path, PRESENT, attributes, created, accessed, written, size, backup
  if (record.kind == LogRecordKind::kBefore && fields.size() >= 8 && fields[1] == "FILE" &&
      fields[3] == "PRESENT")
    for (std::size_t time = 5; time <= 7; ++time) fields[time] = "(time)";
  return fields;
}

void PrintLog(const std::string& path) {
  using platform::LogRecordKind;
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes) != ERROR_SUCCESS) {
    std::printf("(missing)\n");
    return;
  }
  platform::InstallLogContents log = platform::ParseInstallLog(bytes);
  std::size_t depth = 0;
  for (const platform::LogRecord& record : log.records) {
    if (record.kind == LogRecordKind::kEnable) depth = 0;
    if ((record.kind == LogRecordKind::kCommit || record.kind == LogRecordKind::kAbort) &&
        depth > 0)
      --depth;
    std::string line(2 * depth, ' ');
    line += record.tag;
    for (const std::string& field : StableFields(record)) line += " " + OneLine(field);
    std::printf("%s\n", line.c_str());
    if (record.kind == LogRecordKind::kBegin || record.kind == LogRecordKind::kResume) ++depth;
  }
  int committed = 0, aborted = 0, open = 0;
  for (const platform::LogAction& action : log.actions) {
    switch (action.state) {
      case platform::LogActionState::kCommitted: ++committed; break;
      case platform::LogActionState::kAborted: ++aborted; break;
      case platform::LogActionState::kOpen: ++open; break;
    }
  }
  std::printf("actions: %d committed, %d aborted, %d open\n", committed, aborted, open);
  if (log.torn_last) std::printf("the last line is torn\n");
  if (log.sound()) std::printf("problems: none\n");
  else std::printf("problems:\n%s", platform::DescribeProblems(log).c_str());
}

// ---- Text files ----

void PrintText(const std::string& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes, 1u << 20) != 0) {
    std::printf("%s (missing)\n", path.c_str());
    return;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::printf("  %s\n", OneLine(line).c_str());
    start = end + 1;
  }
}

// ---- The request ----

// False for a line of no known kind.
bool CarryOut(const std::string& kind, const std::string& written) {
  std::printf("== %s %s\n", kind.c_str(), written.c_str());
  char expanded[MAX_PATH * 2];
  DWORD length = ExpandEnvironmentStringsA(written.c_str(), expanded, sizeof expanded);
  std::string argument = length > 0 && length <= sizeof expanded ? expanded : written;
  if (kind == "files") PrintFiles(argument, FileDetail::kVersion);
  else if (kind == "file") PrintOneFile(argument, FileDetail::kVersion);
  else if (kind == "contents") PrintContents(argument);
  else if (kind == "text")
    PrintText(argument);
  else if (kind == "names") PrintFiles(argument, FileDetail::kNames);
  else if (kind == "links")
    PrintFiles(argument, FileDetail::kLinks);
  else if (kind == "registry") return PrintRegistry(argument);
  else if (kind == "log") PrintLog(argument);
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: machine_snapshot REQUEST_FILE\n");
    return 2;
  }
  CoInitialize(nullptr);
  // The print is compared byte for byte: no CR LF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  std::string request;
  if (DWORD error = platform::ReadWholeFile(argv[1], request)) {
    std::fprintf(stderr, "machine_snapshot: cannot read %s (error %lu)\n", argv[1], error);
    return 2;
  }
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < request.size()) {
    std::size_t end = request.find('\n', start);
    if (end == std::string::npos) end = request.size();
    std::string line = request.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    std::size_t blank = line.find(' ');
    std::string kind = line.substr(0, blank);
    std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (argument.empty() || !CarryOut(kind, argument)) {
      std::fprintf(stderr, "machine_snapshot: %s line %lu: cannot carry out '%s'\n", argv[1],
                   static_cast<unsigned long>(line_number), line.c_str());
      return 2;
    }
  }
  std::fflush(stdout);
  return 0;
}
