/*
 * Turns records of what an action found or left behind into lists of text fields and back, and
 * works out from an action's key and data which things those records are about. Both record forms
 * begin with the same subject fields, built by SubjectFields and read by DecodeSubject, which
 * tells its caller where the details start; the two must keep the same order. Decoding is strict:
 * a wrong field count, an unknown word or a malformed number gives nothing rather than a partly
 * filled image. Nothing here touches the machine or keeps state between calls.
 */
#include "installer/platform/before_image.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {
namespace {

// Written by SubjectFields and matched letter for letter by DecodeSubject, so a changed word makes
// records already in a log unreadable.
constexpr std::string_view kPresent = "PRESENT";
constexpr std::string_view kAbsent = "ABSENT";
constexpr std::string_view kUnknown = "UNKNOWN";

struct KindName {
  BeforeKind kind;
  std::string_view name;
};
// Read in both directions, by NameOf and KindOf. A kind without a row would encode with an empty
// first field, which no decoder accepts.
constexpr KindName kKindNames[] = {
    {BeforeKind::kFile, "FILE"},
    {BeforeKind::kDirectory, "DIR"},
    {BeforeKind::kKey, "KEY"},
    {BeforeKind::kValue, "VALUE"},
    {BeforeKind::kProgManGroup, "GROUP"},
    {BeforeKind::kProgManItem, "ITEM"},
    {BeforeKind::kProfileEntry, "PROFILE"},
};

// The kinds whose subject has a second name: a value's, an item's title, an entry's key (after
// its section).
bool HasSecondName(BeforeKind kind) {
  // Encoder and decoder both ask this, and it moves the presence word: field 2 for a file, 3 for a
  // value, 4 for a profile entry, which has its section as well.
  return kind == BeforeKind::kValue || kind == BeforeKind::kProgManItem ||
         kind == BeforeKind::kProfileEntry;
}

// The kinds that leave an installed image: what they wrote, which the removal program must
// find unchanged.
bool HasInstalledImage(BeforeKind kind) {
  return kind == BeforeKind::kFile || kind == BeforeKind::kValue ||
         kind == BeforeKind::kProfileEntry;
}

bool IsProgMan(BeforeKind kind) {
  return kind == BeforeKind::kProgManGroup || kind == BeforeKind::kProgManItem;
}

std::string_view NameOf(BeforeKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "";
}

std::optional<BeforeKind> KindOf(std::string_view name) {
  for (const KindName& entry : kKindNames) {
    if (entry.name == name) return entry.kind;
  }
  return std::nullopt;
}

template <typename Number>
std::optional<Number> Decimal(std::string_view text) {
  // Just one spelling of a number is accepted, the one std::to_string writes: "0" passes, "007"
  // and the empty text do not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for the type sets error, and trailing text as in "12x" leaves end short of
  // the text's end; both are refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Upper-case digits count as no digits, so a byte string or digest has one text form and can be
// compared as plain text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts matter for bytes above 0x7F: std::toupper is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// 64 lower-case hexadecimal digits, or nothing at all.
bool IsDigestOrEmpty(std::string_view text) {
  return text.empty() || (text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
                            return HexDigit(c) >= 0;
                          }));
}

}  // namespace

std::string BackupFolderOf(const std::string& log_path) { return log_path + ".BAK"; }

std::string BackupFileName(const std::string& backup_folder, std::uint32_t action_id,
                           std::size_t file_number) {
  // For action 12 the first file gives "12.BAK" and the second "12.2.BAK"; the number 1 is not
  // written, so IsBackupFileName refuses "12.1.BAK".
  std::string name = backup_folder + "\\" + std::to_string(action_id);
  if (file_number > 1) name += "." + std::to_string(file_number);
  return name + ".BAK";
}

bool IsBackupFileName(std::string_view backup, std::string_view backup_folder,
                      std::uint32_t action_id) {
  // The length test below has to come before the comparisons: it keeps stem and extension from
  // overlapping in a short name, and the subtraction that sizes the middle part from wrapping
  // around.
  const std::string stem = std::string(backup_folder) + "\\" + std::to_string(action_id);
  constexpr std::string_view kExtension = ".BAK";
  if (backup.size() < stem.size() + kExtension.size() ||
      !SameIgnoringCase(backup.substr(0, stem.size()), stem) ||
      !SameIgnoringCase(backup.substr(backup.size() - kExtension.size()), kExtension))
    return false;
  // What stands between the id and the extension decides. For action 1, "12.BAK" leaves "2", which
  // has no dot, so another action's copy is not taken for this one's; "1.3.BAK" leaves ".3" and
  // passes.
  std::string_view between =
      backup.substr(stem.size(), backup.size() - stem.size() - kExtension.size());
  if (between.empty()) return true;
  // ".<n>" with n from 2: the number BackupFileName writes for a later file.
  if (between[0] != '.') return false;
  std::optional<std::size_t> number = Decimal<std::size_t>(between.substr(1));
  return number && *number > 1;
}

namespace {

// What every image begins with: what it is of, the path, the section (profile entries), the
// value name (values), title (items) or key (profile entries), and ABSENT, PRESENT or (groups
// and items) UNKNOWN.
std::vector<std::string> SubjectFields(const BeforeImage& image) {
  std::vector<std::string> fields{std::string(NameOf(image.kind)), image.path};
  if (image.kind == BeforeKind::kProfileEntry) fields.push_back(image.section);
  if (HasSecondName(image.kind)) fields.push_back(image.value_name);
  // Unknown goes before existed, so an item nobody could tell of is not recorded as absent.
  if (IsProgMan(image.kind) && image.unknown) {
    fields.emplace_back(kUnknown);
  } else {
    fields.emplace_back(image.existed ? kPresent : kAbsent);
  }
  return fields;
}

void AddValueDetails(const BeforeImage& image, std::vector<std::string>& fields) {
  fields.push_back(std::to_string(image.value_type));
  fields.push_back(HexOfBytes(image.value_data));
}

// Reads what every image begins with into image; the details of a present thing follow at the
// answer (an absent one has none); nothing when the fields do not begin an image.
std::optional<std::size_t> DecodeSubject(const std::vector<std::string>& fields,
                                         BeforeImage& image) {
  // The shortest image is a kind, a path and a presence word. Kinds with more names are checked
  // again below, once those have been consumed.
  if (fields.size() < 3) return std::nullopt;
  std::optional<BeforeKind> kind = KindOf(fields[0]);
  if (!kind) return std::nullopt;
  image.kind = *kind;
  image.path = fields[1];
  std::size_t next = 2;
  if (image.kind == BeforeKind::kProfileEntry && next < fields.size())
    image.section = fields[next++];
  if (HasSecondName(image.kind) && next < fields.size()) image.value_name = fields[next++];
  if (next >= fields.size()) return std::nullopt;
  // For a kind outside Program Manager the word UNKNOWN sets nothing here and is refused further
  // down as neither ABSENT nor PRESENT.
  if (fields[next] == kUnknown && IsProgMan(image.kind)) image.unknown = true;
  if (fields[next] == kAbsent || image.unknown)
    return next + 1 == fields.size() ? std::optional(fields.size()) : std::nullopt;
  if (fields[next] != kPresent) return std::nullopt;
  image.existed = true;
  // May equal the number of fields, as for a present directory: three fields, answer 3, no details
  // left. It is never larger, so callers can subtract it from the size without wrapping.
  return next + 1;
}

// A value's type and data, the last two fields.
bool DecodeValueDetails(const std::vector<std::string>& fields, std::size_t next,
                        BeforeImage& image) {
  if (fields.size() - next != 2) return false;
  auto type = Decimal<std::uint32_t>(fields[next]);
  auto data = BytesOfHex(fields[next + 1]);
  // Both fields are parsed before either is stored, so a failure leaves the image's type and data
  // untouched.
  if (!type || !data) return false;
  image.value_type = *type;
  image.value_data = std::move(*data);
  return true;
}

// A profile entry's value, the last field: any text.
std::optional<BeforeImage> DecodeEntryValue(const std::vector<std::string>& fields,
                                            std::size_t next, BeforeImage& image) {
  // An entry that is present with an empty value still has its field, an empty one; a missing
  // field is an error.
  if (fields.size() - next != 1) return std::nullopt;
  image.value_data = fields[next];
  return image;
}

}  // namespace

std::vector<std::string> EncodeBeforeImage(const BeforeImage& image) {
  std::vector<std::string> fields = SubjectFields(image);
  // Absent and unknown images end at the presence word, whatever their other members hold;
  // DecodeSubject refuses any field after it.
  if (!image.existed) return fields;
  if (image.kind == BeforeKind::kFile) {
    // The attributes are widened to 64 bits because the elements of a braced list in a range-for
    // must share one type. The order here is the order in which DecodeBeforeImage indexes the
    // fields.
    for (std::uint64_t number : {std::uint64_t{image.attributes}, image.times.created,
                                 image.times.accessed, image.times.written, image.size}) {
      fields.push_back(std::to_string(number));
    }
    fields.push_back(image.backup);
    fields.push_back(image.digest);
  } else if (image.kind == BeforeKind::kValue) {
    AddValueDetails(image, fields);
  } else if (image.kind == BeforeKind::kProfileEntry) {
    fields.push_back(image.value_data);
  }
  return fields;
}

std::optional<BeforeImage> DecodeBeforeImage(const std::vector<std::string>& fields) {
  BeforeImage image;
  std::optional<std::size_t> next = DecodeSubject(fields, image);
  if (!next) return std::nullopt;
  if (!image.existed) return image;
  const std::vector<std::string>& f = fields;
  std::size_t at = *next;
  // A file has five numbers and the backup path, which makes six, or seven with the digest.
  std::size_t details = fields.size() - at;
  if (image.kind == BeforeKind::kFile) {
    // A 1.1 log gives no digest of the backup.
    if (details != 6 && details != 7) return std::nullopt;
    auto attributes = Decimal<std::uint32_t>(f[at]);
    auto created = Decimal<std::uint64_t>(f[at + 1]);
    auto accessed = Decimal<std::uint64_t>(f[at + 2]);
    auto written = Decimal<std::uint64_t>(f[at + 3]);
    auto size = Decimal<std::uint64_t>(f[at + 4]);
    if (!attributes || !created || !accessed || !written || !size) return std::nullopt;
    image.attributes = *attributes;
    image.times = {*created, *accessed, *written};
    image.size = *size;
    image.backup = f[at + 5];
    // An empty digest is valid here, since a file of which no copy could be taken is still
    // recorded. The installed form is stricter.
    if (details == 7) {
      image.digest = f[at + 6];
      if (!IsDigestOrEmpty(image.digest)) return std::nullopt;
    }
    return image;
  }
  if (image.kind == BeforeKind::kValue)
    return DecodeValueDetails(fields, at, image) ? std::optional(image) : std::nullopt;
  if (image.kind == BeforeKind::kProfileEntry) return DecodeEntryValue(fields, at, image);
  // Directories, keys, groups and items carry nothing after PRESENT, so a leftover field spoils
  // the record.
  return details == 0 ? std::optional(image) : std::nullopt;
}

// For a file only size and digest are kept; attributes, times and backup do not survive a round
// trip. The kind is not checked here, but DecodeInstalledImage refuses kinds that have no
// installed image.
std::vector<std::string> EncodeInstalledImage(const BeforeImage& image) {
  std::vector<std::string> fields = SubjectFields(image);
  if (!image.existed) return fields;
  if (image.kind == BeforeKind::kFile) {
    fields.push_back(std::to_string(image.size));
    fields.push_back(image.digest);
  } else if (image.kind == BeforeKind::kValue) {
    AddValueDetails(image, fields);
  } else if (image.kind == BeforeKind::kProfileEntry) {
    fields.push_back(image.value_data);
  }
  return fields;
}

std::optional<BeforeImage> DecodeInstalledImage(const std::vector<std::string>& fields) {
  BeforeImage image;
  std::optional<std::size_t> next = DecodeSubject(fields, image);
  if (!next || !HasInstalledImage(image.kind)) return std::nullopt;
  if (!image.existed) return image;
  if (image.kind == BeforeKind::kValue)
    return DecodeValueDetails(fields, *next, image) ? std::optional(image) : std::nullopt;
  if (image.kind == BeforeKind::kProfileEntry) return DecodeEntryValue(fields, *next, image);
  if (fields.size() - *next != 2) return std::nullopt;
  auto size = Decimal<std::uint64_t>(fields[*next]);
  const std::string& digest = fields[*next + 1];
  // IsDigestOrEmpty lets the empty text through, so it is ruled out separately: a present
  // installed file without a digest could not be compared with what is on the disk.
  if (!size || digest.empty() || !IsDigestOrEmpty(digest)) return std::nullopt;
  image.size = *size;
  image.digest = digest;
  return image;
}

// Presence and details are left out, so a before-image and an installed image of one thing match
// even though their contents differ.
bool SameSubject(const BeforeImage& a, const BeforeImage& b) {
  return a.kind == b.kind && SameIgnoringCase(a.path, b.path) &&
         SameIgnoringCase(a.section, b.section) && SameIgnoringCase(a.value_name, b.value_name);
}

std::vector<std::string> SplitActionData(std::string_view data, std::size_t most_fields) {
  // The size test also covers a lone quote, which is both first and last character and would make
  // the length below wrap around.
  if (data.size() < 2 || data.front() != '"' || data.back() != '"') return {std::string(data)};
  std::string_view rest = data.substr(1, data.size() - 2);
  constexpr std::string_view kJoin = "\", \"";
  std::vector<std::string> fields;
  // Stops one short of most_fields so that the last value takes the whole rest. The data "A", "B",
  // "C" gives A and B", "C with two fields, and A, B and C with three. The answer always has at
  // least one field.
  for (std::size_t join = rest.find(kJoin);
       fields.size() + 1 < most_fields && join != std::string_view::npos; join = rest.find(kJoin)) {
    fields.emplace_back(rest.substr(0, join));
    rest = rest.substr(join + kJoin.size());
  }
  fields.emplace_back(rest);
  return fields;
}

std::string FileActionPath(std::string_view data) {
  std::vector<std::string> fields = SplitActionData(data);
  if (fields.size() == 1) return fields[0];
  std::string path = fields[0];
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + fields[1];
}

std::vector<BeforeSubject> BeforeSubjectsOf(std::string_view key, std::string_view data) {
  std::vector<std::string> fields = SplitActionData(data);
  auto second = [&] { return fields.size() > 1 ? fields[1] : std::string(); };
  if (SameIgnoringCase(key, "PrivateFile") || SameIgnoringCase(key, "SystemFile") ||
      SameIgnoringCase(key, "TemporaryFile")) {
    return {{SubjectKind::kFile, FileActionPath(data), ""}};
  }
  if (SameIgnoringCase(key, "SharedFile"))
    return {{SubjectKind::kSharedFile, FileActionPath(data), ""}};
  if (SameIgnoringCase(key, "CreateDir")) return {{SubjectKind::kDirectory, fields[0], ""}};
  if (SameIgnoringCase(key, "RegValue")) return {{SubjectKind::kValue, fields[0], second()}};
  if (SameIgnoringCase(key, "ShellFolder")) return {{SubjectKind::kShellFolder, fields[0], ""}};
  if (SameIgnoringCase(key, "ShellLink")) return {{SubjectKind::kShellLink, fields[0], second()}};
  if (SameIgnoringCase(key, "ProgManGroup")) return {{SubjectKind::kProgManGroup, fields[0], ""}};
  if (SameIgnoringCase(key, "ProgManItem"))
    return {{SubjectKind::kProgManItem, fields[0], second()}};
  if (SameIgnoringCase(key, "ProfileEntry")) {
    // Split afresh: the two-way split above leaves section and key joined in one field. Data
    // without exactly three values names no entry and gives no subject.
    std::vector<std::string> entry = SplitActionData(data, 3);
    if (entry.size() != 3) return {};
    return {{SubjectKind::kProfileEntry, entry[0], entry[1], entry[2]}};
  }
  if (!SameIgnoringCase(key, "RegKey")) return {};
  // Every level of the subkey may be made by the one change, outermost first.
  std::vector<BeforeSubject> levels;
  std::string name = fields[0];
  // Kept in a named string because rest and level are views into it; a view of second()'s
  // temporary would dangle.
  const std::string subkey = second();
  std::string_view rest = subkey;
  while (!rest.empty()) {
    std::size_t separator = rest.find('\\');
    std::string_view level = rest.substr(0, separator);
    // Doubled, leading or trailing backslashes give empty levels, which are skipped. With
    // fields[0] as HKEY_CURRENT_USER and subkey A\\B, the subjects are HKEY_CURRENT_USER\A, then
    // HKEY_CURRENT_USER\A\B; the hive itself is not listed.
    if (!level.empty()) {
      name += "\\";
      name += level;
      levels.push_back({SubjectKind::kKey, name, ""});
    }
    rest = separator == std::string_view::npos ? "" : rest.substr(separator + 1);
  }
  return levels;
}

std::vector<BeforeSubject> InstalledSubjectsOf(std::string_view key, std::string_view data) {
  if (SameIgnoringCase(key, "DllSelfRegister") || SameIgnoringCase(key, "ExeSelfRegister") ||
      SameIgnoringCase(key, "RemoteRegister"))
    return {{SubjectKind::kFile, FileActionPath(data), ""}};
  // Handing these on to BeforeSubjectsOf gives both records of an action the same names, as
  // SameSubject needs to pair them.
  if (SameIgnoringCase(key, "RegValue") || SameIgnoringCase(key, "ProfileEntry"))
    return BeforeSubjectsOf(key, data);
  return {};
}

std::optional<HiveAndPath> SplitKeyName(std::string_view full_name) {
  constexpr std::pair<std::string_view, std::uint32_t> kHives[] = {
      {"HKEY_CLASSES_ROOT", 0x80000000u},
      {"HKEY_CURRENT_USER", 0x80000001u},
      {"HKEY_LOCAL_MACHINE", 0x80000002u},
      {"HKEY_USERS", 0x80000003u},
  };
  std::size_t separator = full_name.find('\\');
  // The whole part before the first backslash must be a hive's name, so a longer name that merely
  // starts with one is refused. Without a backslash it is the full text, and the path comes out
  // empty.
  std::string_view hive = full_name.substr(0, separator);
  for (const auto& [name, value] : kHives) {
    if (!SameIgnoringCase(hive, name)) continue;
    std::string path =
        separator == std::string_view::npos ? "" : std::string(full_name.substr(separator + 1));
    return HiveAndPath{value, std::move(path)};
  }
  return std::nullopt;
}

std::string HexOfBytes(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Read as unsigned char so that bytes from 0x80 up stay positive and index within kDigits: 0xE9
  // gives "e9".
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::optional<std::string> BytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    // Checked before the digits are joined, since the -1 of a bad digit would otherwise turn into
    // a plausible byte.
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>((high << 4) | low);
  }
  return bytes;
}

}  // namespace platform
