/*
 * Turns the text of a product description into a checked structure, or into a list of the faults
 * found in it. The profile reader cuts the text into sections, a second walk over the raw lines
 * finds what that reader passes over, and each section then goes to the branch its name selects.
 * File entries are split into fields, checked one field at a time and stored in the order the
 * installer reads their sections. Faults collect in one list shared by all these steps instead of
 * stopping them, and a single fault withholds the whole description.
 */
#include "packager/description.h"

#include <algorithm>
#include <charconv>

#include "installer/platform/profile_index.h"
#include "installer/registration/registration.h"
#include "installer/setupinfo/file_line.h"
#include "installer/setupinfo/profile_text.h"
#include "installer/setupinfo/setup_list_keys.h"
#include "installer/text/path_text.h"

namespace packager {
namespace {

constexpr char kDisk1Section[] = "Disk1";
constexpr char kCarryKey[] = "Carry";
constexpr char kSharedWord[] = "shared";
constexpr char kNoVersionWord[] = "none";
constexpr std::size_t kFieldCount = 8;  // source, name, directory, register, shared, date, disks,
                                        // version
constexpr int kLargestDisk = 32767;     // the line's disk field is read as a 16-bit number

// The fields of an entry, read as the installer reads the fields of a file line (quotes
// allowed around any of them), empty ones included; nothing when quotes are unbalanced.
std::optional<std::vector<std::string>> FieldsOf(const std::string& value) {
  std::vector<std::string> fields;
  std::size_t position = 0;
  for (;;) {
    bool empty_or_broken = false;
    // The reader leaves position where the field stopped: at a comma when more follows, or at the
    // end of the value.
    fields.push_back(setupinfo::ReadLineField(value, position, empty_or_broken));
    // The flag stands for an empty field as well as a broken one, so the character at position
    // tells them apart. A comma means the field was merely empty, like the middle one of "a,,b";
    // anything else is text that cannot belong to a field.
    if (empty_or_broken && position < value.size() && value[position] != ',') return std::nullopt;
    if (position >= value.size()) return fields;
    // Steps over the comma. For "a," this reaches the end of the value, yet the loop runs once
    // more, so the value has two fields, the second empty.
    ++position;
  }
}

// Source paths are kept with "/" only, so "bin\app.exe" and "bin/app.exe" become the same path for
// everything that looks them up later.
std::string SlashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Splits at blanks and reads each piece as a whole number: "1 2  3" gives 1, 2, 3 in that order.
// Empty or blank text gives an empty list, which is a valid answer and differs from the nothing
// returned for a bad number.
std::optional<std::vector<int>> DisksOf(const std::string& text) {
  std::vector<int> disks;
  for (std::size_t at = text.find_first_not_of(' '); at != std::string::npos;
       at = text.find_first_not_of(' ', at)) {
    // The last number has no blank after it; find then gives npos, and min turns that into the end
    // of the text.
    std::size_t end = std::min(text.find(' ', at), text.size());
    int disk = 0;
    auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, disk);
    // The number must fill its piece: for "2x" the conversion succeeds but stops before the "x",
    // so the text is refused. A number too large for an int is caught by the error code, 0 and
    // 32768 by the range.
    if (error != std::errc() || stop != text.data() + end || disk < 1 || disk > kLargestDisk)
      return std::nullopt;
    disks.push_back(disk);
    at = end;
  }
  return disks;
}

class Parser {
 public:
  // Good for one call per Parser, since the results are moved out of the members at the end.
  // Errors come in the order of the passes, so a late line may be reported before an early one.
  ParsedDescription Run(std::string_view text) {
    std::vector<setupinfo::ProfileSection> sections = setupinfo::ParseProfileText(text);
    CheckOrphanLines(text);
    for (const setupinfo::ProfileSection& section : sections) ReadSection(section);
    // This has to wait until the sections are read, because a Remote= key comes after the File=
    // entry it completes. A Remote= key with an empty value counts as missing here.
    for (const FileSection& section : description_.sections)
      for (const FileEntry& entry : section.files)
        if (text::SameIgnoringCase(entry.register_text, registration::kRemoteServer) &&
            entry.remote.empty())
          Error(entry.line_number, "a $(REMOTE) file needs a Remote= key after it");
    if (!errors_.empty()) return {std::nullopt, std::move(errors_)};
    return {std::move(description_), {}};
  }

 private:
  void Error(int line, std::string message) { errors_.push_back({line, std::move(message)}); }

  // Keys before the first section belong to none, and a line that is neither a section, a
  // key nor a comment is a typing error the profile reader would pass over without a word.
  void CheckOrphanLines(std::string_view text) {
    bool in_section = false;
    platform::ForEachTextLine(text, [&](int line_number, std::string_view whole_line) {
      std::string_view line = text::BlanksTrimmed(whole_line);
      if (line.empty() || line.front() == ';') return;
      if (line.front() == '[') {
        // Set even when the closing bracket is missing, so that one typing error does not also
        // report each key below it as standing before the first section.
        in_section = true;
        if (line.find(']') == std::string_view::npos)
          Error(line_number, "a section name without its closing \"]\"");
      } else if (line.find('=') == std::string_view::npos) {
        Error(line_number, "neither a [section], a key=value nor a ; comment");
      } else if (!in_section) {
        Error(line_number, "a key before the first section");
      }
    });
  }

  // The profile reader takes a comment holding "=" for a key whose name begins with ";".
  static setupinfo::ProfileSection WithoutComments(setupinfo::ProfileSection section) {
    std::erase_if(section.keys,
                  [](const setupinfo::ProfileKey& key) { return key.name.starts_with(';'); });
    return section;
  }

  void ReadSection(const setupinfo::ProfileSection& commented) {
    setupinfo::ProfileSection section = WithoutComments(commented);
    if (text::SameIgnoringCase(section.name, setupinfo::kSetupSection)) {
      // Names and values are passed on unchecked and in their order. A further [Setup] section
      // adds to the same list, whereas a file section may appear only once.
      for (const setupinfo::ProfileKey& key : section.keys)
        description_.setup_keys.push_back({key.name, key.value, key.line_number});
      return;
    }
    if (text::SameIgnoringCase(section.name, kDisk1Section)) {
      for (const setupinfo::ProfileKey& key : section.keys) {
        if (!text::SameIgnoringCase(key.name, kCarryKey))
          Error(key.line_number, "[Disk1] holds only Carry= keys");
        else if (key.value.empty())
          Error(key.line_number, "Carry= names no file");
        else
          description_.disk1_files.push_back({SlashPath(key.value), key.line_number});
      }
      return;
    }
    // Passes on the spelling of the table, not that of the description. The search for a second
    // section and Rank both compare exactly, so "[FILES]" must already have become the table's
    // name by then.
    for (const char* name : setupinfo::kFileSections)
      if (text::SameIgnoringCase(section.name, name)) return ReadFileSection(name, section);
    Error(section.line_number, "no section [" + section.name +
                                   "]: Setup, Files, Full, Personal, RivuVur and Disk1 are known");
  }

  void ReadFileSection(const char* name, const setupinfo::ProfileSection& section) {
    auto known = std::find_if(description_.sections.begin(), description_.sections.end(),
                              [&](const FileSection& s) { return s.name == name; });
    if (known != description_.sections.end())
      return Error(section.line_number, "a second [" + std::string(name) + "] section");
    FileSection files{name, {}};
    for (const setupinfo::ProfileKey& key : section.keys) {
      if (text::SameIgnoringCase(key.name, setupinfo::kFileKey)) {
        // A refused entry is not stored, but its error is recorded. A Remote= key after it is then
        // judged against the entry before, which may add a second error but cannot reach a result,
        // as the description is already withheld.
        if (std::optional<FileEntry> entry = EntryOf(key)) files.files.push_back(*entry);
      } else if (text::SameIgnoringCase(key.name, setupinfo::kRemoteKey)) {
        if (files.files.empty() || files.files.back().line_number > key.line_number)
          Error(key.line_number, "a Remote= key belongs after the File= entry it is for");
        else if (!files.files.back().remote.empty())
          Error(key.line_number, "a second Remote= key for one File= entry");
        else if (!text::SameIgnoringCase(files.files.back().register_text,
                                         registration::kRemoteServer))
          Error(key.line_number, "a Remote= key is for a file registered as $(REMOTE)");
        else {
          files.files.back().remote = key.value;
          files.files.back().remote_line_number = key.line_number;
        }
      } else {
        Error(key.line_number,
              "a file section holds File= and Remote= keys, not " + key.name + "=");
      }
    }
    // The order the installer reads the sections in, whatever the description's.
    auto later = std::find_if(description_.sections.begin(), description_.sections.end(),
                              [&](const FileSection& s) { return Rank(s.name) > Rank(name); });
    // Inserting before the first section of higher rank keeps the list sorted after each call.
    // With ranks 0 and 2 stored, a section of rank 1 goes between them; when no rank is higher, it
    // goes to the end.
    description_.sections.insert(later, std::move(files));
  }

  // The position of the name in the installer's table; a name the table lacks would rank after all
  // the others.
  static int Rank(const std::string& section) {
    const auto& order = setupinfo::kFileSections;
    return static_cast<int>(std::find(std::begin(order), std::end(order), section) -
                            std::begin(order));
  }

  // Checks the fields from left to right and stops at the first fault, so an entry adds at most
  // one error here.
  std::optional<FileEntry> EntryOf(const setupinfo::ProfileKey& key) {
    int line = key.line_number;
    std::optional<std::vector<std::string>> fields = FieldsOf(key.value);
    if (!fields) return Fail(line, "a double quote without its closing quote, or text after it");
    if (fields->size() > kFieldCount)
      return Fail(line,
                  "more than eight fields: source, name, directory, register, shared, "
                  "date, disks, version");
    // Fields left off at the end become empty strings, so f[0] to f[7] can be read without a size
    // check. "a.dll,,DIR" has three fields and gets five empty ones. The test for too many must
    // come first, or resize would silently drop the surplus.
    fields->resize(kFieldCount);
    const std::vector<std::string>& f = *fields;
    FileEntry entry;
    entry.line_number = line;
    entry.source_path = SlashPath(f[0]);
    if (entry.source_path.empty()) return Fail(line, "the entry names no source file");
    entry.destination_name = f[1];
    if (entry.destination_name.find_first_of("\\/") != std::string::npos)
      return Fail(line, "the destination name is a name, without a directory");
    entry.directory = f[2];
    if (entry.directory.empty()) return Fail(line, "the entry has no destination directory");
    entry.register_text = f[3];
    if (!f[4].empty() && !text::SameIgnoringCase(f[4], kSharedWord) &&
        !text::SameIgnoringCase(f[4], "$(Shared)"))
      return Fail(line, "the shared field is empty or \"shared\", not \"" + f[4] + "\"");
    // Any text still here has passed the test above, so not being empty is enough to mean shared.
    entry.shared = !f[4].empty();
    entry.date = f[5];
    if (!entry.date.empty() && !setupinfo::IsDateText(entry.date))
      return Fail(line, "the date \"" + entry.date + "\" is no real month/day/year");
    std::optional<std::vector<int>> disks = DisksOf(f[6]);
    if (!disks) return Fail(line, "the disks are numbers from 1 to 32767, blanks between them");
    entry.disks = *disks;
    if (!f[7].empty() && !text::SameIgnoringCase(f[7], kNoVersionWord))
      return Fail(line, "the version field is empty (read from the file) or \"none\"");
    entry.without_version = !f[7].empty();
    return entry;
  }

  // Records the error and returns the empty result in one step, which lets each check in EntryOf
  // be a single return statement.
  std::optional<FileEntry> Fail(int line, std::string message) {
    Error(line, std::move(message));
    return std::nullopt;
  }

  Description description_;
  // Whether this is empty decides the outcome of Run; description_ may be partly filled beside it.
  std::vector<DescriptionError> errors_;
};

}  // namespace

// A fresh Parser for each text, so no sections or errors carry over from an earlier one.
ParsedDescription ParseDescription(std::string_view text) { return Parser().Run(text); }

}  // namespace packager
