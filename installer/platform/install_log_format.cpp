/*
 * Writes and reads the installation log, a text file with one record a line: a tag, escaped fields
 * parted by TABs, and a CRC-32 of what stands before it. Reading goes in steps: the parser's Add
 * cuts the bytes at line feeds, ReadLine checks and decodes one line, Reading holds it back until
 * the next has come, and Interpreter applies the record to the contents under the rules of order.
 * What breaks a rule is listed as a problem, and reading goes on unless the header cannot be used.
 * Finish must come after the last Add, since it settles the line held back and moves the contents
 * out.
 */
#include "installer/platform/install_log_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

namespace platform {
namespace {

// Ties a kind to its written tag and its number of fields, so that reader and writer draw on the
// same table.
struct KindInfo {
  LogRecordKind kind;
  std::string_view tag;
  std::size_t field_count;
};

// For the records that Apply checks, the count is the fewest fields allowed. It is also the most,
// except for BEFORE and INSTALLED and under a later minor version. ApplyHeader checks the header's
// two fields by itself.
constexpr KindInfo kKinds[] = {
    {LogRecordKind::kHeader, "INSTALL-LOG", 2},  {LogRecordKind::kEnable, "ENABLE", 3},
    {LogRecordKind::kResume, "RESUME", 3},       {LogRecordKind::kBegin, "BEGIN", 3},
    {LogRecordKind::kCommit, "COMMIT", 1},       {LogRecordKind::kAbort, "ABORT", 1},
    {LogRecordKind::kActionNote, "NOTE", 2},     {LogRecordKind::kNote, "LOG", 1},
    {LogRecordKind::kWarning, "WARNING", 4},     {LogRecordKind::kError, "ERROR", 4},
    {LogRecordKind::kMoved, "MOVED", 1},         {LogRecordKind::kDisable, "DISABLE", 1},
    {LogRecordKind::kBefore, "BEFORE", 4},       {LogRecordKind::kUndone, "UNDONE", 1},
    {LogRecordKind::kInstalled, "INSTALLED", 4}, {LogRecordKind::kCount, "COUNT", 2},
};

// Null for a tag outside the table. ReadRecordLine then marks the record kUnknown, which Apply
// accepts without a problem.
const KindInfo* InfoOfTag(std::string_view tag) {
  for (const KindInfo& info : kKinds) {
    if (info.tag == tag) return &info;
  }
  return nullptr;
}

const KindInfo& InfoOfKind(LogRecordKind kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info;
  }
  // Static, because a reference to it is returned. Its empty tag is what TagOf gives for kUnknown.
  static constexpr KindInfo unknown{LogRecordKind::kUnknown, "", 0};
  return unknown;
}

// Entry n is what eight shifts make of the byte n, with the reflected CRC-32 polynomial mixed in
// whenever a 1 bit falls out. For n = 128, seven shifts bring the bit down to 1 and the eighth
// gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Lower case, as HexValue takes no other letters when the checksum is read back.
constexpr char kHexDigits[] = "0123456789abcdef";

// The bytes that a field value cannot hold as they are, and what stands for each.
struct Escape {
  char byte;
  std::string_view code;
};
// TAB parts the fields and CR LF ends the line, so a value holding them raw would change the
// record's shape. '%' is escaped too, or a value that holds the text "%09" would come back as a
// TAB.
constexpr Escape kEscapes[] = {
    {'%', "%25"}, {'\t', "%09"}, {'\r', "%0D"}, {'\n', "%0A"}, {'\0', "%00"},
};

// Serves both directions: the writer replaces the bytes found here, and the reader refuses them
// when they stand raw in a field.
const Escape* EscapeOf(char c) {
  for (const Escape& escape : kEscapes) {
    if (escape.byte == c) return &escape;
  }
  return nullptr;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Canonical decimal: digits only, no leading zero but for "0", at most 2^32 - 1.
std::optional<std::uint32_t> ParseDecimal(std::string_view text) {
  // Ten digits at most keep the sum far inside 64 bits, so the loop cannot overflow. "4294967296"
  // gets past this line and is refused by the range check below; "007" is refused here.
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// 0 is no action id: Open stores it as the parent of an action that has none.
std::optional<std::uint32_t> ParseActionId(std::string_view text) {
  std::optional<std::uint32_t> id = ParseDecimal(text);
  if (id && *id == 0) return std::nullopt;
  return id;
}

// Checks the shape first and the ranges after. The day is held against 31 whatever the month, and
// a second of 60 is refused.
bool IsLogTime(std::string_view text) {
  static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kPattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // At a 'd' of the pattern any digit will do; elsewhere the text must have the pattern's own
    // character.
    if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return false;
  }
  // Relies on the loop above having found digits at these places: the month starts at 5, the day
  // at 8, the hour at 11, the minute at 14 and the second at 17.
  auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  int month = number(5, 2), day = number(8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && number(11, 2) <= 23 &&
         number(14, 2) <= 59 && number(17, 2) <= 59;
}

bool IsTag(std::string_view tag) {
  if (tag.empty() || tag[0] < 'A' || tag[0] > 'Z') return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// ---- Lines ----

struct Line {
  // Counted from 1, with comments, empty lines and damaged lines included.
  std::size_t number = 0;
  // The byte of the file at which the line begins.
  std::size_t offset = 0;
  std::optional<LogRecord> record;  // set for a whole record line
  bool ignorable = false;           // a whole comment or empty line
  std::string damage;               // why the line is not whole
};

// The record that a whole line holds, or why the line is damaged.
void ReadRecordLine(std::string_view body, Line& line) {
  // The last TAB, since those before it part the fields and the checksum itself holds none.
  std::size_t checksum_tab = body.rfind('\t');
  if (checksum_tab == std::string_view::npos) {
    line.damage = "the line has no checksum";
    return;
  }
  std::string_view checksum = body.substr(checksum_tab + 1);
  std::uint32_t expected = 0;
  // '~' and eight digits make nine characters, and eight shifts of four bits fill the 32 bits of
  // expected exactly. A bad digit's -1 is mixed in too, but the loop then ends and expected is not
  // used.
  bool well_formed = checksum.size() == 9 && checksum[0] == '~';
  for (std::size_t i = 1; well_formed && i < checksum.size(); ++i) {
    int digit = HexValue(checksum[i]);
    well_formed = digit >= 0;
    expected = (expected << 4) | static_cast<std::uint32_t>(digit);
  }
  if (!well_formed) {
    line.damage = "the checksum is not '~' and eight lower-case hex digits";
    return;
  }
  // The leading spaces are covered as well, just as EncodeLogRecord computes the checksum, so a
  // line indented anew by hand no longer matches.
  std::string_view covered = body.substr(0, checksum_tab);
  if (Crc32(covered) != expected) {
    line.damage = "the checksum does not match the line";
    return;
  }
  // For a line of nothing but spaces the search gives npos. The minimum turns that into an empty
  // rest, which IsTag refuses, where substr would throw.
  std::string_view rest = covered.substr(std::min(covered.find_first_not_of(' '), covered.size()));
  std::size_t tag_end = std::min(rest.find('\t'), rest.size());
  LogRecord record;
  record.tag = std::string(rest.substr(0, tag_end));
  if (!IsTag(record.tag)) {
    line.damage = "the record tag is not upper-case letters, digits and '-'";
    return;
  }
  // At the top of each round tag_end stands on the TAB before the next field, so a TAB at the very
  // end still yields an empty field. "BEGIN", TAB, "7", TAB, TAB gives three fields: "7" and two
  // empty ones.
  while (tag_end < rest.size()) {
    std::size_t start = tag_end + 1;
    tag_end = std::min(rest.find('\t', start), rest.size());
    std::optional<std::string> value = UnescapeLogField(rest.substr(start, tag_end - start));
    if (!value) {
      line.damage = "field " + std::to_string(record.fields.size() + 1) +
                    " holds a raw control byte or a '%' that is not one of the five escapes";
      return;
    }
    record.fields.push_back(std::move(*value));
  }
  const KindInfo* info = InfoOfTag(record.tag);
  // A tag of the right form that the table lacks is no damage; the line stays a whole record.
  record.kind = info ? info->kind : LogRecordKind::kUnknown;
  record.line = line.number;
  record.offset = line.offset;
  line.record = std::move(record);
}

// A line of the file, without its LF: what it holds, or why it is damaged.
Line ReadLine(std::string_view content, std::size_t number, std::size_t offset) {
  Line line;
  line.number = number;
  line.offset = offset;
  // Add has already taken the LF off, so a whole line must end in CR here. A bare LF arrives as
  // empty content and counts as damaged.
  if (content.empty() || content.back() != '\r') {
    line.damage = "the line ends with LF but no CR before it";
    return line;
  }
  std::string_view body = content.substr(0, content.size() - 1);
  if (body.empty()) {
    line.ignorable = true;
  } else if (body[0] == ';') {
    // Comments carry no checksum, so stray control bytes are the one sign of damage looked for.
    // The length 2 is given because the NUL would otherwise end the set after the CR.
    line.ignorable = body.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos;
    if (!line.ignorable) line.damage = "the comment holds a raw CR or NUL";
  } else {
    ReadRecordLine(body, line);
  }
  return line;
}

// A later writer's first record on a fresh line: an installer's session or header, or the
// removal program's mark.
bool StartsSession(const Line& line) {
  // A damaged line or a comment does not count, even if its text looks like one of these records.
  if (!line.record) return false;
  std::string_view tag = line.record->tag;
  return tag == TagOf(LogRecordKind::kEnable) || tag == TagOf(LogRecordKind::kHeader) ||
         tag == TagOf(LogRecordKind::kUndone) || tag == TagOf(LogRecordKind::kCount);
}

// ---- Records ----

// Follows the records in order and keeps those that keep the rules.
class Interpreter {
 public:
  Interpreter(InstallLogContents& contents, LogDetail detail)
      : contents_(contents), whole_(detail == LogDetail::kWhole) {}

  // False once nothing further can be read (no header, or an unknown major version).
  bool Take(LogRecord record) {
    // Until a header has been accepted, a record is judged as the header.
    std::string broken = header_seen_ ? Apply(record) : ApplyHeader(record);
    if (broken.empty()) {
      // Moved only after Apply is done with it. Records of unknown kind are kept here too; those
      // that broke a rule are not.
      if (whole_) contents_.records.push_back(std::move(record));
    } else {
      contents_.problems.push_back({record.line, record.offset, std::move(broken)});
    }
    return contents_.format == LogFormat::kSupported;
  }

 private:
  std::string ApplyHeader(const LogRecord& record) {
    if (record.kind != LogRecordKind::kHeader) {
      contents_.format = LogFormat::kForeign;
      return "the file does not begin with an INSTALL-LOG header";
    }
    std::optional<std::uint32_t> major, minor;
    if (record.fields.size() >= 2) {
      major = ParseDecimal(record.fields[0]);
      minor = ParseDecimal(record.fields[1]);
    }
    if (!major || !minor) {
      contents_.format = LogFormat::kForeign;
      return "the INSTALL-LOG header does not give a major and a minor version number";
    }
    // Stored before the major version is judged, so a caller can tell which version an unsupported
    // file has.
    contents_.major_version = *major;
    contents_.minor_version = *minor;
    if (*major != kInstallLogMajorVersion) {
      contents_.format = LogFormat::kUnsupportedVersion;
      return "format version " + std::to_string(*major) + " cannot be read by this reader";
    }
    // More fields are allowed when the minor version is later than the one known here; the first
    // two are still read as before.
    if (record.fields.size() > 2 && *minor <= kInstallLogMinorVersion) {
      contents_.format = LogFormat::kForeign;
      return "the INSTALL-LOG header has more than its 2 fields";
    }
    contents_.format = LogFormat::kSupported;
    header_seen_ = true;
    return "";
  }

  std::string Apply(const LogRecord& record) {
    // Every record after the header closes the window for RESUME, and only ENABLE or an accepted
    // RESUME opens it again. So ENABLE, RESUME 4, RESUME 5 is in order, but a BEGIN or an unknown
    // record between them makes the next RESUME a problem.
    bool resume_window = resume_allowed_;
    resume_allowed_ = false;
    if (record.kind == LogRecordKind::kUnknown) return "";
    if (record.kind == LogRecordKind::kHeader) return "a second INSTALL-LOG header";
    const KindInfo& info = InfoOfKind(record.kind);
    if (record.fields.size() < info.field_count) {
      return std::string(info.tag) + " needs " + std::to_string(info.field_count) + " fields";
    }
    // An image has as many fields as its kind needs.
    bool image = record.kind == LogRecordKind::kBefore || record.kind == LogRecordKind::kInstalled;
    // A later minor version may add fields to a record, so extra ones are then let through.
    if (record.fields.size() > info.field_count && !image &&
        contents_.minor_version <= kInstallLogMinorVersion) {
      return std::string(info.tag) + " has more than its " + std::to_string(info.field_count) +
             " fields";
    }
    const std::vector<std::string>& f = record.fields;
    if (record.kind == LogRecordKind::kEnable) {
      if (!ParseDecimal(f[1])) return "the process id of ENABLE is not a decimal number";
      if (!IsLogTime(f[2])) return "the time of ENABLE is not YYYY-MM-DDTHH:MM:SSZ";
      in_session_ = true;
      resume_allowed_ = true;
      // A new session starts with nothing open on the stack. Actions left open by the session
      // before stay in contents_.actions, where RESUME can find them.
      stack_.clear();
      return "";
    }
    // UNDONE and COUNT are handled before the session test because they may stand outside a
    // session. They touch neither the stack nor in_session_.
    if (record.kind == LogRecordKind::kUndone) return Undone(f[0]);
    if (record.kind == LogRecordKind::kCount) return CountSet(f[0], f[1]);
    if (!in_session_) return record.tag + " outside a logging session (no ENABLE before it)";
    switch (record.kind) {
      case LogRecordKind::kResume: {
        std::string broken = Resume(record, resume_window);
        if (broken.empty()) resume_allowed_ = true;
        return broken;
      }
      case LogRecordKind::kBegin: {
        std::optional<std::uint32_t> id = ParseActionId(f[0]);
        if (!id) return "the action id is not a number from 1 to 4294967295";
        // An id is used once in the whole file, not once a session; dropped actions count as well.
        if (Known(*id)) return "action " + f[0] + " was begun before";
        Open(*id, f[1], f[2], false);
        return "";
      }
      case LogRecordKind::kCommit:
      case LogRecordKind::kAbort: {
        std::string broken = CheckInnermost(f[0]);
        if (!broken.empty()) return broken;
        // The index is taken off the stack before Drop runs, because Drop shifts the later actions
        // down and a stale entry would then point at another action.
        const std::size_t closed = stack_.back();
        contents_.actions[closed].state = record.kind == LogRecordKind::kCommit
                                              ? LogActionState::kCommitted
                                              : LogActionState::kAborted;
        stack_.pop_back();
        if (!whole_) Drop(closed);
        return "";
      }
      case LogRecordKind::kActionNote: {
        std::string broken = CheckInnermost(f[0]);
        if (broken.empty() && whole_) contents_.actions[stack_.back()].notes.push_back(f[1]);
        return broken;
      }
      case LogRecordKind::kBefore: {
        std::string broken = CheckInnermost(f[0]);
        if (broken.empty() && whole_) {
          // The first field is the action id; the image is all that follows it.
          contents_.actions[stack_.back()].before.emplace_back(f.begin() + 1, f.end());
        }
        return broken;
      }
      case LogRecordKind::kInstalled: {
        // Written once the change is made: for the innermost open action, or for one the
        // installer closed before its change came (a registry file's values, merged after).
        LogAction* action = nullptr;
        if (!Named(f[0], action)) return "INSTALLED names no action of this file";
        // Null is possible only for a dropped action, and nothing is dropped when the whole log is
        // read, so action is set here.
        if (whole_) action->installed.emplace_back(f.begin() + 1, f.end());
        return "";
      }
      case LogRecordKind::kWarning:
      case LogRecordKind::kError:
        // With no action open, both the context and the action id must be empty. With one open,
        // the id must be the innermost action's; the context is not compared.
        if (stack_.empty()) {
          return f[1].empty() && f[2].empty()
                     ? ""
                     : "a context or action id is given while no action is open";
        }
        return CheckInnermost(f[2]);
      case LogRecordKind::kMoved:
      case LogRecordKind::kDisable:
        if (record.kind == LogRecordKind::kDisable && !IsLogTime(f[0])) {
          return "the time of DISABLE is not YYYY-MM-DDTHH:MM:SSZ";
        }
        // MOVED and DISABLE both end the session, so records about actions need a new ENABLE
        // first. UNDONE and COUNT are still taken.
        in_session_ = false;
        stack_.clear();
        return "";
      default: return "";
    }
  }

  std::string Resume(const LogRecord& record, bool resume_window) {
    const std::vector<std::string>& f = record.fields;
    if (!resume_window) return "RESUME does not follow ENABLE or another RESUME";
    std::optional<std::uint32_t> id = ParseActionId(f[0]);
    if (!id) return "the action id is not a number from 1 to 4294967295";
    auto known = index_.find(*id);
    // An id new to this file is opened as an action begun elsewhere. A known one must still be
    // open, be absent from the stack and have the same key and data. For example, if a session
    // stops after BEGIN 7, the next one's ENABLE empties the stack and RESUME 7 puts action 7 back
    // on it.
    if (known == index_.end() && !Closed(*id)) {
      Open(*id, f[1], f[2], true);
      return "";
    }
    // Null here means the action was closed and dropped, so the RESUME is refused below.
    const LogAction* action = known == index_.end() ? nullptr : &contents_.actions[known->second];
    bool on_stack =
        action && std::find(stack_.begin(), stack_.end(), known->second) != stack_.end();
    if (!action || action->state != LogActionState::kOpen || on_stack || action->key != f[1] ||
        action->data != f[2]) {
      return "RESUME " + f[0] + " does not match an open action of that id";
    }
    stack_.push_back(known->second);
    return "";
  }

  // Whether the text names an action of the file; action is then that action, or null for
  // one that was closed and dropped (LogDetail::kActions).
  bool Named(const std::string& id_text, LogAction*& action) {
    action = nullptr;
    std::optional<std::uint32_t> id = ParseActionId(id_text);
    if (!id) return false;
    auto known = index_.find(*id);
    if (known != index_.end()) action = &contents_.actions[known->second];
    return action || Closed(*id);
  }

  // The removal program's marks, written after any session: they name an action of the file.
  std::string Undone(const std::string& id_text) {
    LogAction* action = nullptr;
    if (!Named(id_text, action)) return "UNDONE names no action of this file";
    // A mark for a dropped action is still checked for its id but is kept nowhere.
    if (action) action->undone = true;
    return "";
  }

  std::string CountSet(const std::string& id_text, const std::string& count_text) {
    LogAction* action = nullptr;
    if (!Named(id_text, action)) return "COUNT names no action of this file";
    std::optional<std::uint32_t> count = ParseDecimal(count_text);
    if (!count) return "the count of COUNT is not a decimal number";
    // A later COUNT for the same action replaces the earlier one.
    if (action) action->count_set = *count;
    return "";
  }

  // Needs the ids in ascending order, which Drop keeps.
  bool Closed(std::uint32_t id) const {
    return std::binary_search(contents_.closed_action_ids.begin(),
                              contents_.closed_action_ids.end(), id);
  }
  bool Known(std::uint32_t id) const { return index_.count(id) || Closed(id); }

  // Read for its actions only, a closed action is no longer needed but for its id: a big log
  // is mostly closed actions. The actions left are the few still open, so moving them costs
  // little.
  void Drop(std::size_t index) {
    // Copied first, since the action that holds it is erased below.
    const std::uint32_t id = contents_.actions[index].id;
    std::vector<std::uint32_t>& closed = contents_.closed_action_ids;
    // Inserted at its sorted place: Closed and UsesActionId search by halves, and HighestActionId
    // takes the last entry.
    closed.insert(std::upper_bound(closed.begin(), closed.end(), id), id);
    index_.erase(id);
    contents_.actions.erase(contents_.actions.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing moves each later action down by one, so the indexes kept for them must follow. With
    // actions at 0, 1 and 2, dropping 1 makes every index 2 a 1.
    for (auto& entry : index_)
      if (entry.second > index) --entry.second;
    for (std::size_t& entry : stack_)
      if (entry > index) --entry;
  }

  void Open(std::uint32_t id, const std::string& key, const std::string& data,
            bool begun_elsewhere) {
    LogAction action;
    action.id = id;
    action.key = key;
    action.data = data;
    // Read before the new action goes on the stack, so it is the action that encloses it. A BEGIN
    // 4 while 3 is innermost gets parent 3.
    action.parent = stack_.empty() ? 0 : contents_.actions[stack_.back()].id;
    action.begun_elsewhere = begun_elsewhere;
    // The size before push_back is the index that the new action will have, so this line and the
    // next must come before it.
    index_[id] = contents_.actions.size();
    stack_.push_back(contents_.actions.size());
    contents_.actions.push_back(std::move(action));
  }

  // Empty when the text names the innermost open action, otherwise the problem. Actions thus close
  // in the reverse of the order they were opened: after BEGIN 1 and BEGIN 2, a COMMIT 1 is refused
  // until 2 is closed.
  std::string CheckInnermost(const std::string& id_text) {
    if (stack_.empty()) return "no action is open";
    std::optional<std::uint32_t> id = ParseActionId(id_text);
    if (!id || *id != contents_.actions[stack_.back()].id) {
      // Quoted as the file writes it: a raw line feed or NUL of the log's own would break or
      // cut the description a person is shown.
      return "action '" + EscapeLogField(id_text) + "' is not the innermost open action (" +
             std::to_string(contents_.actions[stack_.back()].id) + ")";
    }
    return "";
  }

  InstallLogContents& contents_;
  const bool whole_;  // LogDetail::kWhole
  bool header_seen_ = false;
  bool in_session_ = false;
  bool resume_allowed_ = false;
  // Indexes and not pointers, because adding and erasing actions moves them in memory.
  std::vector<std::size_t> stack_;  // indexes into contents_.actions, innermost last
  // From an action's id to its index in contents_.actions; a dropped action has no entry.
  std::unordered_map<std::uint32_t, std::size_t> index_;
};

}  // namespace

std::string_view TagOf(LogRecordKind kind) { return InfoOfKind(kind).tag; }

// The common CRC-32, with all bits inverted at the start and the end: "123456789" gives 0xCBF43926
// and an empty text gives 0. The bytes are taken as unsigned so that those from 0x80 up are not
// sign-extended.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// "50%" followed by a TAB becomes "50%25%09". Bytes outside the escape table, those above 0x7F
// included, stay as they are.
std::string EscapeLogField(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char c : value) {
    const Escape* escape = EscapeOf(c);
    if (escape) {
      escaped += escape->code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> UnescapeLogField(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '%') {
      if (EscapeOf(c)) return std::nullopt;  // a raw TAB, CR, LF or NUL
      value += c;
      continue;
    }
    // Near the end of the text this is shorter than three characters and matches no code, so a
    // cut-off escape is refused. So are "%41" and "%0a", which leaves one written form for each
    // value.
    std::string_view code = text.substr(i, 3);
    const Escape* escape = nullptr;
    for (const Escape& candidate : kEscapes) {
      if (candidate.code == code) escape = &candidate;
    }
    if (!escape) return std::nullopt;
    value += escape->byte;
    // The loop's own step passes the third character of the code.
    i += 2;
  }
  return value;
}

// Indents by two spaces for each level of depth. The tag is written unescaped, so it must be one
// that IsTag accepts, or the reader will call the line damaged.
std::string EncodeLogRecord(unsigned depth, std::string_view tag,
                            const std::vector<std::string>& fields) {
  std::string line(2 * static_cast<std::size_t>(depth), ' ');
  line += tag;
  for (const std::string& field : fields) {
    line += '\t';
    line += EscapeLogField(field);
  }
  // Taken before the TAB and '~' are added, over the same bytes that ReadRecordLine checks.
  std::uint32_t crc = Crc32(line);
  line += "\t~";
  // Highest four bits first and leading zeros kept, so there are eight digits whatever the value.
  for (int shift = 28; shift >= 0; shift -= 4) line += kHexDigits[(crc >> shift) & 0xF];
  line += "\r\n";
  return line;
}

std::string EncodeLogRecord(unsigned depth, LogRecordKind kind,
                            const std::vector<std::string>& fields) {
  return EncodeLogRecord(depth, TagOf(kind), fields);
}

// Checks no ranges: a year of five digits gives a text that IsLogTime refuses. The buffer holds
// even six numbers of 11 characters, the six separators and the terminator, 73 in all.
std::string FormatLogTime(int year, int month, int day, int hour, int minute, int second) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, hour, minute,
                second);
  return text;
}

// Null for a dropped action too; UsesActionId also knows those. The pointer holds only until the
// actions are changed or moved.
const LogAction* InstallLogContents::FindAction(std::uint32_t id) const {
  for (const LogAction& action : actions) {
    if (action.id == id) return &action;
  }
  return nullptr;
}

bool InstallLogContents::UsesActionId(std::uint32_t id) const {
  return FindAction(id) ||
         std::binary_search(closed_action_ids.begin(), closed_action_ids.end(), id);
}

// 0 when the log names no action. The closed ids are in ascending order, so the last is their
// highest; the actions stand in the order they were opened and are all looked at.
std::uint32_t InstallLogContents::HighestActionId() const {
  std::uint32_t highest = closed_action_ids.empty() ? 0 : closed_action_ids.back();
  for (const LogAction& action : actions) highest = std::max(highest, action.id);
  return highest;
}

// Lines are taken as they come, one ahead: whether a damaged line is torn depends on the line
// after it. Only the line being read is held, so a big log is never held whole.
struct InstallLogParser::Reading {
  // The interpreter keeps a reference to contents, so contents must be declared before it and a
  // Reading must not be moved.
  explicit Reading(LogDetail detail) : interpreter(contents, detail) {}

  void Take(Line line) {
    // The line held back is handled now that the one after it is known.
    if (pending) Handle(std::move(*pending), &line);
    pending = std::move(line);
  }

  void Handle(Line line, const Line* next) {
    if (line.ignorable) return;
    if (line.record) {
      // Once the interpreter has refused the format, later records are passed over, while damaged
      // lines are still listed.
      if (interpreting) interpreting = interpreter.Take(std::move(*line.record));
      return;
    }
    // Damage at the end of the file, or just before a new writer's first record, is taken as a
    // write that was cut short and not as a problem. Any other following line, even a comment,
    // makes it a problem.
    if (!next || StartsSession(*next)) {
      contents.torn_lines.push_back(line.number);
      contents.torn_last = !next;
    } else {
      contents.problems.push_back({line.number, line.offset, "damaged line: " + line.damage});
    }
  }

  InstallLogContents contents;
  Interpreter interpreter;
  bool interpreting = true;
  std::string partial;          // the bytes of a line whose LF has not come yet
  std::size_t line_offset = 0;  // where that line begins in the file
  std::size_t line_count = 0;
  std::optional<Line> pending;
};

InstallLogParser::InstallLogParser(LogDetail detail)
    : reading_(std::make_unique<Reading>(detail)) {}
// Defined here because unique_ptr needs the complete Reading to delete it.
InstallLogParser::~InstallLogParser() = default;

// The bytes may be cut anywhere, even between CR and LF; a line without its LF waits in partial
// for the next call.
void InstallLogParser::Add(std::string_view bytes) {
  Reading& r = *reading_;
  while (!bytes.empty()) {
    std::size_t feed = bytes.find('\n');
    if (feed == std::string_view::npos) {
      r.partial.append(bytes);
      return;
    }
    std::string_view content = bytes.substr(0, feed);
    if (!r.partial.empty()) {
      r.partial.append(content);
      content = r.partial;
    }
    // content may be a view of r.partial, so partial is cleared only after the line is read and
    // its length added.
    r.Take(ReadLine(content, ++r.line_count, r.line_offset));
    // One more for the LF, which content leaves out.
    r.line_offset += content.size() + 1;
    r.partial.clear();
    bytes.remove_prefix(feed + 1);
  }
}

InstallLogContents InstallLogParser::Finish() {
  Reading& r = *reading_;
  // A last line without its LF counts as damaged even if its checksum is complete, and with no
  // line after it Handle lists it as torn.
  if (!r.partial.empty()) {
    Line last;
    last.number = ++r.line_count;
    last.offset = r.line_offset;
    last.damage = "the file ends inside this line";
    r.Take(std::move(last));
    r.partial.clear();
  }
  if (r.pending) r.Handle(std::move(*r.pending), nullptr);
  r.pending.reset();
  return std::move(r.contents);
}

InstallLogContents ParseInstallLog(std::string_view bytes, LogDetail detail) {
  InstallLogParser parser(detail);
  parser.Add(bytes);
  return parser.Finish();
}

std::string DescribeProblems(const InstallLogContents& contents) {
  std::string text;
  for (const LogProblem& problem : contents.problems) {
    text += "line " + std::to_string(problem.line) + " (byte " + std::to_string(problem.offset) +
            "): " + problem.message + "\n";
  }
  return text;
}

}  // namespace platform
