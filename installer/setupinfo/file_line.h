#pragma once
// File lines: the value of a numbered File key of a file section, ten comma-separated fields
// that describe one file to install, turned into the file record that the disk-space
// calculation and the copy engine work from. Also the numeric reading and the date test that
// the fields are checked with. Everything here is values in, values out; the directory checks
// that need the machine come in as callbacks.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "installer/setupinfo/version_record.h"

namespace setupinfo {

// A calendar date without a time.
struct LineDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const LineDate&) const = default;
};

// One file line as the installer works with it. A caller reuses one record for every line:
// the fields a line does not set keep the values they had.
struct FileRecord {
  std::int16_t source_disk = 0;
  bool split = false;  // one piece of a file split over several source files
  std::string source_name;
  std::string destination_name;
  // Ends with a backslash; empty on the second and later pieces of a split file.
  std::string destination_directory;
  std::string register_text;  // as written, for the registration step
  bool shared = false;        // the shared field is "$(Shared)"
  bool system_file = false;   // the directory field names "$(WinSysPathSysFile)"
  LineDate date;              // unchanged by a line without a directory (a later split piece)
  std::int32_t size = 0;
  setupinfo::VersionRecord version;  // only the four parts are set; no field: no-version mark
};

// What checking a line's destination directory needs of the machine.
struct FileLineDependencies {
  // The directory text with its destination macro replaced (or made relative to the
  // destination directory).
  std::function<std::string(const std::string&)> resolve_destination_macro;
  // The full path ending with a backslash, or empty when the text names no usable directory;
  // shows nothing and does not ask for the directory to exist.
  std::function<std::string(const std::string&)> validate_path;
};

// The date test of the date field: month/day/year, one or two digits each for month and day
// and one to four for the year (below 100 meaning 19xx), naming a day that exists, optionally
// followed by blanks and a time of day (h:mm or h:mm:ss, 24-hour or with AM or PM). Blanks
// around the whole are allowed.
bool IsDateText(const std::string& text);

// The date of a date field: the month is the number before the first "/", the day the number
// between the first and the second, the year the number of the rest, read with NumericValue
// and rounded to 16 bits; a year below 100 has 1900 added. The year reading runs a following
// time into the year ("7/15/96 12:00:00" is the year 9612), and a day past the month's end
// rolls over into the next month. A text without two slashes is a run-time failure
// (platform::kErrorTypeMismatch); a part too large for 16 bits is one too (platform::kErrorOverflow).
LineDate ParseLineDate(const std::string& text);

// The date as a date field writes it: month/day/year, the year in full ("3/14/1997").
std::string LineDateText(const LineDate& date);

// Reads one field that ends at a comma or at the end of the line, from the 0-based position
// on. Leading blanks are skipped. A field beginning with a double quote runs to the next
// double quote and may hold commas; after its closing quote only blanks may stand before the
// comma or the line's end. The field comes back without blanks at its ends. The position is
// left at the comma (or the end of the line) after the field.
// An empty field, a quote without its closing quote and text after a closing quote set the
// error flag and give empty text; otherwise the flag is cleared.
std::string ReadLineField(const std::string& line, std::size_t& position, bool& error);

// What checking a file line found.
enum class LineVerdict {
  kValid,
  kInvalid,
  // A line with a destination directory while a split file is being read: the split file's
  // last piece is missing, and this line would begin another file on top of it.
  kUnfinishedSplitFile,
};

// Checks a file line against every rule of its fields and fills the record from it. A line
// has four fields (a later piece of a split file), or nine or ten (no version without the
// tenth); a line that stops anywhere else is invalid. The split-file name is the destination
// name of the split file whose pieces are being read (empty when none): a later piece has only
// four fields and names the same destination as the pieces before it, and the last piece
// (split field empty) clears it.
// Unless the line is valid, the record and the split-file name are unchanged. A number too
// large for its field (a disk number over 32767, a year over 32767, a size over 2147483647)
// is a run-time failure (SetupError platform::kErrorOverflow), which changes nothing either.
[[nodiscard]] LineVerdict ParseFileLine(const std::string& line,
                                        const FileLineDependencies& dependencies,
                                        std::string& split_file_name, FileRecord& record);
// The same, and for an invalid line the rule it breaks, in words for a packager.
[[nodiscard]] LineVerdict ParseFileLine(const std::string& line,
                                        const FileLineDependencies& dependencies,
                                        std::string& split_file_name, FileRecord& record,
                                        std::string& fault);

}  // namespace setupinfo
