#include "packager/setup_list_check.h"

#include <charconv>

#include "installer/platform/setup_error.h"
#include "installer/registration/registration.h"
#include "installer/registration/remote_server_value.h"
#include "installer/setupinfo/destination_macro_text.h"
#include "installer/setupinfo/path_check_text.h"
#include "installer/setupinfo/profile_text.h"
#include "installer/setupinfo/setup_list_keys.h"
#include "installer/text/path_text.h"

namespace packager {
namespace {

using setupinfo::ProfileKey;
using setupinfo::ProfileSection;

// A machine like the one the installer meets most, so that the directory rules see full paths.
constexpr char kSampleDestination[] = "C:\\Program Files\\Product\\";
std::string SampleDirectoryOf(setupinfo::DestinationMacro macro, const std::string& destination) {
  using setupinfo::DestinationMacro;
  switch (macro) {
    case DestinationMacro::kAppPath:
      return destination;
    case DestinationMacro::kWinPath:
      return "C:\\WINDOWS\\";
    case DestinationMacro::kWinSysPath:
    case DestinationMacro::kWinSysPathSysFile:
      return "C:\\WINDOWS\\SYSTEM32\\";
    case DestinationMacro::kProgramFiles:
      return "C:\\";
    case DestinationMacro::kCommonFiles:
      return "C:\\Program Files\\Common Files\\";
    case DestinationMacro::kCommonFilesSys:
      return "C:\\Program Files\\Common Files\\System\\";
    case DestinationMacro::kDataAccessPath:
      return "C:\\Program Files\\Common Files\\Microsoft Shared\\DAO\\";
  }
  return destination;
}

// The directory text's unknown macro ("$(Name)" at its start that no macro has); nothing when
// it begins with a known macro or with none.
std::optional<std::string> UnknownMacroOf(const std::string& directory) {
  if (directory.compare(0, 2, "$(") != 0) return std::nullopt;
  std::size_t close = directory.find(')');
  std::string name = directory.substr(0, close == std::string::npos ? close : close + 1);
  if (close != std::string::npos && setupinfo::DestinationMacroNamed(name)) return std::nullopt;
  return name;
}

// The pure half of the installer's directory check: a full path of a usable form, or empty.
std::string UsableDirectoryText(const std::string& text) {
  if (!setupinfo::HasSeparatorFromThirdCharacter(text)) return "";
  std::string path = setupinfo::WithoutTrailingSeparator(text);
  if (setupinfo::HasInvalidPathCharacters(path)) return "";
  text::AddPathSeparator(path);
  return path;
}

// The number of a numbered key ("File12" of "File" is 12); nothing for any other key.
std::optional<int> KeyNumber(const std::string& key, std::string_view stem) {
  if (key.size() <= stem.size() || !text::SameIgnoringCase(key.substr(0, stem.size()), stem))
    return std::nullopt;
  int number = 0;
  const char* first = key.data() + stem.size();
  const char* last = key.data() + key.size();
  auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || *first == '0' || *first == '+') return std::nullopt;
  return number;
}

class Checker {
 public:
  Checker(std::string_view text, const SourceLookup& sources)
      : sections_(setupinfo::ParseProfileText(text)), sources_(sources) {}

  std::vector<Finding> Run() {
    NoteRepeatedNames();
    CheckSetupSection();
    for (const char* name : setupinfo::kFileSections) CheckFileSection(name);
    return std::move(findings_);
  }

 private:
  void Add(const std::string& section, const std::string& key, int line, std::string reason) {
    findings_.push_back({section, key, line, std::move(reason)});
  }

  // The installer reads the first of each: a second one is never read.
  void NoteRepeatedNames() {
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      const ProfileSection& section = sections_[s];
      if (setupinfo::FindProfileSection(sections_, section.name) != &section)
        Add(section.name, "", section.line_number,
            "a second [" + section.name + "] section: the installer reads only the first");
      for (const ProfileKey& key : section.keys)
        // A comment holding "=" reads as a key no one asks for.
        if (!key.name.starts_with(';') && setupinfo::FindProfileKey(section, key.name) != &key)
          Add(section.name, key.name, key.line_number,
              "a second " + key.name + " key: the installer reads only the first");
    }
  }

  // The value as the installer reads it: empty when the key is missing.
  std::string ValueOf(const ProfileSection* section, const std::string& key, int& line) const {
    line = 0;
    if (!section) return "";
    const ProfileKey* found = setupinfo::FindProfileKey(*section, key);
    if (!found) return "";
    line = found->line_number;
    return setupinfo::ValueAsRead(found->value);
  }

  // Numbered keys past the first missing number are never read.
  void NoteKeyGap(const ProfileSection& section, std::string_view stem, int end) {
    for (const ProfileKey& key : section.keys) {
      std::optional<int> number = KeyNumber(key.name, stem);
      if (number && *number > end)
        Add(section.name, key.name, key.line_number,
            "never read: the list ends at the missing or empty " + std::string(stem) +
                std::to_string(end));
    }
  }

  void CheckSetupSection() {
    const std::string name = setupinfo::kSetupSection;
    const ProfileSection* setup = setupinfo::FindProfileSection(sections_, name);
    int line = 0;
    if (ValueOf(setup, setupinfo::kTitleKey, line).empty())
      Add(name, setupinfo::kTitleKey, line,
          "no title: the installation stops at once (the file counts as corrupt)");
    if (ValueOf(setup, setupinfo::kAppExeKey, line).find_first_of("\\/:") != std::string::npos)
      Add(name, setupinfo::kAppExeKey, line, "a file name is wanted, without a path");
    std::string default_dir = ValueOf(setup, setupinfo::kDefaultDirKey, line);
    if (std::optional<std::string> macro = UnknownMacroOf(default_dir))
      Add(name, setupinfo::kDefaultDirKey, line,
          "no destination macro is named " + *macro + ": the text is taken as a directory");
    destination_ = default_dir.empty()
                       ? kSampleDestination
                       : UsableDirectoryText(ExpandSample(default_dir, kSampleDestination));
    if (!default_dir.empty() && destination_.empty()) {
      Add(name, setupinfo::kDefaultDirKey, line,
          "\"" + default_dir + "\" names no usable directory");
      destination_ = kSampleDestination;
    }
    if (!setup) return;
    int n = 1;
    for (;; ++n) {
      std::string key = setupinfo::kProtocolKey + std::to_string(n);
      std::string value = ValueOf(setup, key, line);
      if (value.empty()) break;
      std::optional<registration::ProtocolEntry> protocol = registration::ParseProtocolValue(value);
      if (!protocol)
        Add(name, key, line, "not \"sequence,name\": the installer then offers no protocol at all");
      else if (!registration::IsUsableProtocolSequence(protocol->sequence))
        Add(name, key, line,
            "invalid line: the protocol sequence may hold only letters, digits and underscores");
    }
    NoteKeyGap(*setup, setupinfo::kProtocolKey, n);
  }

  static std::string ExpandSample(const std::string& text, const std::string& destination) {
    return setupinfo::ExpandDestinationMacro(text, destination, [&](setupinfo::DestinationMacro m) {
      return SampleDirectoryOf(m, destination);
    });
  }

  void CheckFileSection(const std::string& name) {
    const ProfileSection* section = setupinfo::FindProfileSection(sections_, name);
    if (!section) return;
    setupinfo::FileRecord record;
    std::string split_file;
    std::string unknown_macro;
    setupinfo::FileLineDependencies rules{
        [&](const std::string& directory) {
          if (std::optional<std::string> macro = UnknownMacroOf(directory)) unknown_macro = *macro;
          return ExpandSample(directory, destination_);
        },
        UsableDirectoryText};
    int n = 1;
    int line = 0;
    for (;; ++n) {
      std::string key = setupinfo::kFileKey + std::to_string(n);
      std::string value = ValueOf(section, key, line);
      if (value.empty()) break;
      unknown_macro.clear();
      std::string fault;
      setupinfo::LineVerdict verdict;
      try {
        verdict = setupinfo::ParseFileLine(value, rules, split_file, record, fault);
      } catch (const platform::SetupError&) {
        Add(name, key, line, "invalid line: a number too large for its field");
        continue;
      }
      if (verdict == setupinfo::LineVerdict::kInvalid) {
        Add(name, key, line, "invalid line: " + fault);
        continue;
      }
      if (verdict == setupinfo::LineVerdict::kUnfinishedSplitFile) {
        Add(name, key, line,
            "the split file " + split_file + " is unfinished: this line begins another file");
        split_file.clear();
        piece_sizes_.reset();
        continue;
      }
      if (!unknown_macro.empty())
        Add(name, key, line,
            "no destination macro is named " + unknown_macro +
                ": the text is taken as a directory inside the destination");
      CheckRemoteKey(*section, n, record);
      CheckSource(name, key, line, record, split_file);
    }
    if (!split_file.empty())
      Add(name, "", 0, "the split file " + split_file + " is unfinished: the section ends first");
    NoteKeyGap(*section, setupinfo::kFileKey, n);
  }

  void CheckRemoteKey(const ProfileSection& section, int n, const setupinfo::FileRecord& record) {
    // A later piece of a split file keeps the register text of its first.
    if (record.destination_directory.empty() ||
        !text::SameIgnoringCase(record.register_text, registration::kRemoteServer))
      return;
    std::string key = setupinfo::kRemoteKey + std::to_string(n);
    int line = 0;
    std::string value = ValueOf(&section, key, line);
    registration::RegistrationEntry entry;
    if (value.empty())
      Add(section.name, key, line,
          "missing: the $(REMOTE) line File" + std::to_string(n) +
              " stops the installation without it");
    else if (!registration::ParseRemoteServerValue(value, entry))
      Add(section.name, key, line,
          "invalid line: not address,protocol,level (level 0 to 6) with an address and "
          "protocol that may travel on the registration tool's command line");
  }

  // What the disk must hold for the line, and whether it agrees with the line.
  void CheckSource(const std::string& section, const std::string& key, int line,
                   const setupinfo::FileRecord& record, const std::string& split_file) {
    if (!sources_) return;
    bool first_piece = !record.destination_directory.empty();
    bool whole_file = first_piece && !record.split;
    std::optional<SourceFile> source = sources_(record.source_disk, record.source_name);
    if (!source)
      Add(section, key, line,
          record.source_name + " is not on disk " + std::to_string(record.source_disk));
    if (whole_file) {
      piece_sizes_.reset();
      if (!source) return;
      if (source->size != record.size)
        Add(section, key, line,
            "the size is " + std::to_string(record.size) + ", the file has " +
                std::to_string(source->size) + " bytes");
      if (source->date != record.date)
        Add(section, key, line,
            "the date is " + setupinfo::LineDateText(record.date) + ", the file is dated " +
                setupinfo::LineDateText(source->date));
      return;
    }
    if (first_piece) {
      piece_sizes_ = 0;
      whole_size_ = record.size;
    }
    if (!piece_sizes_) return;
    if (source)
      *piece_sizes_ += source->size;
    else
      piece_sizes_.reset();  // a missing piece is reported already; its size is unknown
    if (split_file.empty() && piece_sizes_ && *piece_sizes_ != whole_size_)
      Add(section, key, line,
          "the pieces of " + record.destination_name + " add up to " +
              std::to_string(*piece_sizes_) + " bytes, the first line says " +
              std::to_string(whole_size_));
  }

  std::vector<ProfileSection> sections_;
  const SourceLookup& sources_;
  std::vector<Finding> findings_;
  std::string destination_;
  // The sizes of the pieces of the split file being read, while all of them are known.
  std::optional<std::int64_t> piece_sizes_;
  std::int64_t whole_size_ = 0;
};

}  // namespace

std::vector<Finding> CheckSetupList(std::string_view setup_list, const SourceLookup& sources) {
  return Checker(setup_list, sources).Run();
}

std::string FindingText(const Finding& finding) {
  std::string where = "[" + finding.section + "]";
  if (!finding.key.empty()) where += " " + finding.key;
  if (finding.line_number > 0) where += " (line " + std::to_string(finding.line_number) + ")";
  return where + ": " + finding.reason;
}

}  // namespace packager
