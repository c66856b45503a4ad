#pragma once
// The install log's file format, with no Windows dependency: the checksum, the escaping of
// field values, the encoding of one record into its line, and the reader. The layout is
// documented to the byte in docs/install-log-format.md; the writer is install_log_writer.h.
//
// A log is ANSI text, one record per CRLF-ended line:
//     <indent><TAG><TAB><field><TAB>...<TAB>~<crc32, 8 lower-case hex digits><CR><LF>
// The checksum covers every byte of the line before the TAB that precedes the '~'. Lines that
// begin with ';' are comments and empty lines are ignored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Readers refuse a file of another major version; a higher minor version only adds record
// tags (which readers skip) and fields at the end of records (which readers ignore).
inline constexpr unsigned kInstallLogMajorVersion = 1;
inline constexpr unsigned kInstallLogMinorVersion = 2;

enum class LogRecordKind {
  kHeader,      // INSTALL-LOG  major, minor
  kEnable,      // ENABLE       path, process id, time
  kResume,      // RESUME       id, key, data
  kBegin,       // BEGIN        id, key, data
  kCommit,      // COMMIT       id
  kAbort,       // ABORT        id
  kActionNote,  // NOTE         id, text
  kNote,        // LOG          text
  kWarning,     // WARNING      heading, context, id, text
  kError,       // ERROR        heading, context, id, text
  kMoved,       // MOVED        path
  kDisable,     // DISABLE      time
  kBefore,      // BEFORE       id, what the action found before its change (before_image.h)
  kUndone,      // UNDONE       id: the removal program has undone that action
  kInstalled,   // INSTALLED    id, what the action left behind (before_image.h)
  kCount,       // COUNT        id, count: the removal program sets that action's shared count
  kUnknown,     // any other tag: kept, not interpreted
};

// The tag of a known kind ("BEGIN", ...).
std::string_view TagOf(LogRecordKind kind);

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial and final value 0xFFFFFFFF).
std::uint32_t Crc32(std::string_view bytes);

// '%', TAB, CR, LF and NUL become %25, %09, %0D, %0A and %00; every other byte stays as it is.
std::string EscapeLogField(std::string_view value);
// The value of an escaped field; nullopt when the text holds a raw TAB, CR, LF or NUL, or a '%'
// that does not begin one of the five escapes above (upper-case hex, exactly as written).
std::optional<std::string> UnescapeLogField(std::string_view text);

// One record as its whole line, CRLF included, indented by two blanks per depth.
std::string EncodeLogRecord(unsigned depth, std::string_view tag,
                            const std::vector<std::string>& fields);
std::string EncodeLogRecord(unsigned depth, LogRecordKind kind,
                            const std::vector<std::string>& fields);

// The time field of ENABLE and DISABLE: "YYYY-MM-DDTHH:MM:SSZ", coordinated universal time.
std::string FormatLogTime(int year, int month, int day, int hour, int minute, int second);

// ---- Reading ----

struct LogRecord {
  LogRecordKind kind = LogRecordKind::kUnknown;
  std::string tag;
  std::vector<std::string> fields;  // unescaped, in order, without the tag and the checksum
  std::size_t line = 0;             // 1-based line number
  std::size_t offset = 0;           // byte offset of the line's first byte
};

enum class LogActionState { kOpen, kCommitted, kAborted };

struct LogAction {
  std::uint32_t id = 0;
  std::string key;
  std::string data;
  LogActionState state = LogActionState::kOpen;
  std::uint32_t parent = 0;  // the action it was opened inside; 0 for none
  // Known from a RESUME only: it was begun in the file that logging moved from.
  bool begun_elsewhere = false;
  std::vector<std::string> notes;
  // The fields after the id of each BEFORE record, in order (before_image.h decodes them).
  std::vector<std::vector<std::string>> before;
  // The fields after the id of each INSTALLED record, in order.
  std::vector<std::vector<std::string>> installed;
  bool undone = false;  // an UNDONE record names it
  // The count the removal program set, or was about to set, for its shared file (the last
  // COUNT record naming it): a second run sets the same, and never lowers the count twice.
  std::optional<std::uint32_t> count_set;
};

struct LogProblem {
  std::size_t line = 0;
  std::size_t offset = 0;
  std::string message;
};

enum class LogFormat {
  kNoRecords,           // nothing but comments, empty lines and a torn line: a writer may start
  kSupported,           // begins with a header of this major version
  kUnsupportedVersion,  // a header of another major version: nothing after it is read
  kForeign,             // the first record is not a header: nothing after it is read
};

struct InstallLogContents {
  LogFormat format = LogFormat::kNoRecords;
  unsigned major_version = 0;
  unsigned minor_version = 0;
  // Every whole record that keeps the rules, in file order, the header included. A record
  // that breaks them is left out and listed in problems.
  std::vector<LogRecord> records;
  std::vector<LogAction> actions;  // in the order they were begun or first resumed
  // Read with LogDetail::kActions: the ids of the closed actions, which actions leaves out, in
  // increasing order. Empty for LogDetail::kWhole.
  std::vector<std::uint32_t> closed_action_ids;
  // Lines lost to an interrupted write: the last line when it is not whole, and any damaged
  // line that a fresh ENABLE or header follows directly (a later writer started after it).
  std::vector<std::size_t> torn_lines;
  bool torn_last = false;
  std::vector<LogProblem> problems;  // corruption and broken rules; empty for a sound log

  bool sound() const { return problems.empty(); }
  const LogAction* FindAction(std::uint32_t id) const;
  // Whether an action of the file has this id (a closed one left out included).
  bool UsesActionId(std::uint32_t id) const;
  std::uint32_t HighestActionId() const;
};

// How much of a log a reading keeps. kWhole: everything. kActions: the format, the problems
// and torn lines, the actions still open at the end with their keys, data and parents, and of
// the closed ones only their ids; no records and no notes or images. That is what a writer
// needs to append to a log, and for a big installation it is a small part of what the whole
// takes in memory. The problems are the same either way.
enum class LogDetail { kWhole, kActions };

// Reads a log a piece at a time, so that a big one is never held whole: Add takes the file's
// bytes in order, in pieces of any size; Finish gives what ParseInstallLog gives of them joined.
class InstallLogParser {
 public:
  explicit InstallLogParser(LogDetail detail = LogDetail::kWhole);
  ~InstallLogParser();
  InstallLogParser(const InstallLogParser&) = delete;
  InstallLogParser& operator=(const InstallLogParser&) = delete;

  void Add(std::string_view bytes);
  InstallLogContents Finish();

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
};

InstallLogContents ParseInstallLog(std::string_view bytes, LogDetail detail = LogDetail::kWhole);

// The problems for a person, one per line: "line 12 (byte 480): the checksum ...".
std::string DescribeProblems(const InstallLogContents& contents);

}  // namespace platform
