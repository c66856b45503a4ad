#include "installer/registration/reg_file.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "installer/text/path_text.h"

namespace registration {
namespace {

constexpr std::string_view kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};

// The registry editor merges nothing under a short name (HKCU, ...): such a key is refused
// rather than logged as a change that never comes.
constexpr std::string_view kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                       "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// Data of the typed forms ("dword:00000200", "hex:01,02", "hex(2):..."); a quoted text and
// "-" are told apart before these are looked for.
constexpr std::string_view kTypedDataPrefixes[] = {"dword:", "hex:", "hex("};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         text::SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

struct Failure {
  std::string reason;
  std::size_t line = 0;  // when not the line of the key or value being read
};

// The file's lines without their line ends (CR LF or LF), numbered from 1. A carriage return
// of its own ends a line for the registry editor but not here, so it is refused.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes) {}

  bool Next(std::string_view& line) {
    if (finished_) return false;
    std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    if (end == std::string_view::npos) {
      finished_ = true;
      rest_ = {};
    } else {
      rest_.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    if (line.find('\r') != std::string_view::npos)
      throw Failure{"a carriage return stands without its line feed", number_};
    return true;
  }
  std::size_t number() const { return number_; }

 private:
  std::string_view rest_;
  bool finished_ = false;
  std::size_t number_ = 0;
};

// Reads a double-quoted text at the start of text, \\ and \" being its escapes; what follows
// the closing quote is left in text. keep_unknown_escapes keeps any other backslash pair as it
// is (value data, which is the registry editor's business); otherwise such a pair is a fault.
std::string ReadQuoted(std::string_view& text, bool keep_unknown_escapes) {
  std::string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return value;
    }
    if (c == '\\') {
      if (i + 1 == text.size()) break;
      char escaped = text[++i];
      if (escaped != '\\' && escaped != '"') {
        if (!keep_unknown_escapes)
          throw Failure{std::string("the value name holds the unknown escape \\") + escaped};
        value += c;
      }
      c = escaped;
    }
    value += c;
  }
  throw Failure{"a double quote is missing at the end of the text"};
}

std::string LongHiveName(std::string_view written) {
  for (std::string_view hive : kHives)
    if (text::SameIgnoringCase(written, hive)) return std::string(hive);
  throw Failure{"the key is not in a registry hive this setup knows: '" + std::string(written) +
                "' (write HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or "
                "HKEY_USERS)"};
}

struct KeyLine {
  bool deletes = false;
  RegFileKey key;
};

// A line without blanks at its ends, "[" first.
KeyLine ReadKeyLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']') throw Failure{"a key line must end with ']'"};
  std::string_view name = line.substr(1, line.size() - 2);
  KeyLine key_line;
  if (!name.empty() && name.front() == '-') {
    key_line.deletes = true;
    name.remove_prefix(1);
  }
  std::size_t separator = name.find('\\');
  key_line.key.hive = LongHiveName(name.substr(0, separator));
  if (separator != std::string_view::npos) {
    std::string_view path = name.substr(separator + 1);
    // The registry has no key of an empty name; "A\\B" or a trailing backslash is a slip
    // whose effect the registry editor does not promise.
    if (path.empty() || path.front() == '\\' || path.back() == '\\' ||
        path.find("\\\\") != std::string_view::npos)
      throw Failure{"the key name '" + std::string(name) + "' has an empty part"};
    // The install log quotes key names; one of its own would split where it should not.
    if (path.find('"') != std::string_view::npos)
      throw Failure{"the key name '" + std::string(name) + "' holds a double quote"};
    key_line.key.path = std::string(path);
  }
  return key_line;
}

bool IsTypedData(std::string_view data) {
  return std::any_of(std::begin(kTypedDataPrefixes), std::end(kTypedDataPrefixes),
                     [&](std::string_view prefix) { return StartsIgnoringCase(data, prefix); });
}

// Reads a value line into its value name and says whether its data runs on to the next line.
std::string ReadValueLine(std::string_view line, bool& continues) {
  std::string name;
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else {
    name = ReadQuoted(line, false);
  }
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '=') throw Failure{"'=' is missing after the value name"};
  std::string_view data = TrimBlanks(line.substr(1));
  continues = false;
  if (data == "-") return name;
  if (!data.empty() && data.front() == '"') {
    ReadQuoted(data, true);
    if (!TrimBlanks(data).empty()) throw Failure{"there is more after the quoted text"};
    return name;
  }
  if (!IsTypedData(data))
    throw Failure{"the value's data is not of a form the registry editor reads"};
  if (data.back() == '\\') {
    // Only hex data goes on over lines; after any other the next line is a line of its own.
    if (!StartsIgnoringCase(data, "hex"))
      throw Failure{"only hex data may go on to the next line"};
    continues = true;
  }
  return name;
}

class Reader {
 public:
  void Header(std::string_view line) {
    line = TrimBlanks(line);
    if (std::find(std::begin(kHeaders), std::end(kHeaders), line) == std::end(kHeaders))
      throw Failure{"this is not a registry file: its first line is neither \"REGEDIT4\" nor "
                    "\"Windows Registry Editor Version 5.00\""};
  }

  // Reads one line; true when the next line continues the data of this one's value.
  bool Line(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';') return false;
    if (line.front() == '[') {
      KeyLine key_line = ReadKeyLine(line);
      if (key_line.deletes) {
        changes_.deleted_keys.push_back(key_line.key.FullName());
        current_.reset();
      } else {
        current_ = KeyIndex(std::move(key_line.key));
      }
      return false;
    }
    if (line.front() != '"' && line.front() != '@') throw Failure{"the line is not understood"};
    if (!current_) throw Failure{"a value comes before any key line or after a key deletion"};
    bool continues = false;
    std::string name = ReadValueLine(line, continues);
    std::vector<std::string>& values = changes_.keys[*current_].values;
    auto same_name = [&](const std::string& known) { return text::SameIgnoringCase(known, name); };
    if (std::none_of(values.begin(), values.end(), same_name))
      values.push_back(std::move(name));
    return continues;
  }

  RegFileChanges Result() && { return std::move(changes_); }

 private:
  std::size_t KeyIndex(RegFileKey key) {
    std::string full_name = key.FullName();
    for (std::size_t i = 0; i < changes_.keys.size(); ++i)
      if (text::SameIgnoringCase(changes_.keys[i].FullName(), full_name)) return i;
    changes_.keys.push_back(std::move(key));
    return changes_.keys.size() - 1;
  }

  RegFileChanges changes_;
  std::optional<std::size_t> current_;  // the key that value lines belong to; none after "[-...]"
};

}  // namespace

std::string RegFileKey::FullName() const { return path.empty() ? hive : hive + "\\" + path; }

std::variant<RegFileChanges, RegFileError> ParseRegFile(std::string_view bytes) {
  Lines lines(bytes);
  Reader reader;
  std::string_view line;
  std::size_t line_start = 1;
  try {
    // Even empty bytes make one (empty) line, which is no header.
    lines.Next(line);
    reader.Header(line);
    bool continued = false;
    while (lines.Next(line)) {
      if (line.find('\0') != std::string_view::npos)
        throw Failure{"the line holds a NUL byte", lines.number()};
      if (continued) {
        // Hex data goes on while its lines end in a backslash. The registry editor passes over
        // a blank line or a comment in between and reads the next line as more data, a key
        // line too: what it would merge then is not what the file seems to say.
        std::string_view data = TrimBlanks(line);
        if (data.empty() || data.front() == ';')
          throw Failure{"a blank line or a comment interrupts continued hex data"};
        continued = data.ends_with('\\');
        continue;
      }
      line_start = lines.number();
      continued = reader.Line(line);
    }
  } catch (const Failure& failure) {
    return RegFileError{failure.line ? failure.line : line_start, failure.reason};
  }
  return std::move(reader).Result();
}

}  // namespace registration
