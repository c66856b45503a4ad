#include "installer/setupinfo/file_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "installer/platform/setup_error.h"
#include "installer/text/number_text.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

constexpr std::size_t kNone = std::string::npos;
constexpr std::string_view kSharedMark = "$(Shared)";
constexpr std::string_view kSystemFileMacro = "$(WinSysPathSysFile)";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at the position into value; false when there are fewer than
// min_digits or more than max_digits.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t min_digits,
                std::size_t max_digits, int& value) {
  std::size_t start = at;
  value = 0;
  while (at < text.size() && IsDigit(text[at]) && at - start < max_digits)
    value = value * 10 + (text[at++] - '0');
  return at - start >= min_digits && (at == text.size() || !IsDigit(text[at]));
}

bool ReadChar(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A time of day from the position to the end of the text: h:mm or h:mm:ss, then AM or PM
// if wanted, blanks allowed before the AM or PM and after everything.
bool IsTimeOfDay(std::string_view text, std::size_t at) {
  int hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, at, 1, 2, hour) || !ReadChar(text, at, ':') ||
      !ReadDigits(text, at, 1, 2, minute) || minute > 59)
    return false;
  if (ReadChar(text, at, ':') && (!ReadDigits(text, at, 1, 2, second) || second > 59))
    return false;
  at = SkipBlanks(text, at);
  int last_hour = 23;
  if (at + 2 <= text.size() && (text::SameIgnoringCase(text.substr(at, 2), "AM") ||
                                text::SameIgnoringCase(text.substr(at, 2), "PM"))) {
    last_hour = 12;
    at = SkipBlanks(text, at + 2);
  }
  return hour <= last_hour && at == text.size();
}

// Days since 1 January 1970 of a date in the proleptic Gregorian calendar, and back; valid
// for any year an int16 and the 1900 offset can give.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t year_of_era = year - era * 400;
  std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

LineDate CivilFromDays(std::int64_t days) {
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t day_of_era = days - era * 146097;
  std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  std::int64_t year = year_of_era + era * 400 + (month <= 2);
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

// The date of the year, month and day, months and days outside their range rolling over into
// the neighbouring months and years.
LineDate DateOf(int year, int month, int day) {
  std::int64_t months = static_cast<std::int64_t>(year) * 12 + (month - 1);
  std::int64_t whole_year = months >= 0 ? months / 12 : (months - 11) / 12;
  std::int64_t first_of_month = DaysFromCivil(whole_year, months - whole_year * 12 + 1, 1);
  return CivilFromDays(first_of_month + day - 1);
}

int FullYear(int year) { return year < 100 ? year + 1900 : year; }

std::string Between(const std::string& line, std::size_t from, std::size_t to) {
  return line.substr(from, to - from);
}

// The text from the position up to the next comma, the position moving past that comma;
// nothing when no comma follows.
std::optional<std::string> FieldBeforeComma(const std::string& line, std::size_t& position) {
  std::size_t comma = line.find(',', position);
  if (comma == kNone) return std::nullopt;
  std::string field = Between(line, position, comma);
  position = comma + 1;
  return field;
}

// False with the fault's description, for the verdict's caller.
bool Fault(std::string& fault, std::string description) {
  fault = std::move(description);
  return false;
}

// Fields 5 to 10 (directory, register text, shared, date, size, version) from the position
// on; false when one breaks its rule, with the rule in the fault. Every field up to the date
// must end with a comma.
bool ReadDestinationFields(const std::string& line, std::size_t position,
                           const FileLineDependencies& dependencies, FileRecord& next,
                           std::string& fault) {
  constexpr char kTooFewFields[] = "the line ends before its size: every comma up to it is needed";
  std::optional<std::string> directory = FieldBeforeComma(line, position);
  if (!directory) return Fault(fault, kTooFewFields);
  next.system_file = text::ContainsIgnoringCase(*directory, kSystemFileMacro);
  next.destination_directory =
      dependencies.validate_path(dependencies.resolve_destination_macro(*directory));
  if (next.destination_directory.empty() || text::IsUncPath(next.destination_directory))
    return Fault(fault, "the destination directory \"" + *directory +
                            "\" names no usable directory, or a network path");

  std::optional<std::string> register_text = FieldBeforeComma(line, position);
  if (!register_text) return Fault(fault, kTooFewFields);
  next.register_text = *register_text;
  std::optional<std::string> shared = FieldBeforeComma(line, position);
  if (!shared) return Fault(fault, kTooFewFields);
  if (!shared->empty()) {
    if (!text::SameIgnoringCase(*shared, kSharedMark))
      return Fault(fault, "the shared field is neither empty nor $(Shared)");
    if (next.system_file) return Fault(fault, "a system file cannot be shared");
    next.shared = true;
  }

  std::optional<std::string> date = FieldBeforeComma(line, position);
  if (!date) return Fault(fault, kTooFewFields);
  if (!IsDateText(*date))
    return Fault(fault, "the date \"" + *date + "\" is no real month/day/year");
  next.date = ParseLineDate(*date);
  std::size_t comma = line.find(',', position);
  next.size =
      text::RoundToInt32(text::NumericValue(Between(line, position, std::min(comma, line.size()))));
  if (next.size < 0) return Fault(fault, "the size is negative");
  if (comma == kNone)
    setupinfo::MarkNoVersion(next.version);
  else
    setupinfo::ParseVersionText(line.substr(comma + 1), next.version);
  return true;
}

}  // namespace

bool IsDateText(const std::string& text) {
  std::string_view view(text);
  std::size_t at = SkipBlanks(view, 0);
  int month = 0, day = 0, year = 0;
  if (!ReadDigits(view, at, 1, 2, month) || !ReadChar(view, at, '/') ||
      !ReadDigits(view, at, 1, 2, day) || !ReadChar(view, at, '/') ||
      !ReadDigits(view, at, 1, 4, year))
    return false;
  year = FullYear(year);
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  std::size_t after_blanks = SkipBlanks(view, at);
  if (after_blanks == view.size()) return true;
  return after_blanks > at && IsTimeOfDay(view, after_blanks);
}

LineDate ParseLineDate(const std::string& text) {
  std::size_t first = text.find('/');
  std::size_t second = first == kNone ? kNone : text.find('/', first + 1);
  if (second == kNone) throw platform::SetupError(platform::kErrorTypeMismatch, "Type mismatch");
  int month = text::RoundToInt16(text::NumericValue(text.substr(0, first)));
  int day = text::RoundToInt16(text::NumericValue(Between(text, first + 1, second)));
  int year = text::RoundToInt16(text::NumericValue(text.substr(second + 1)));
  return DateOf(FullYear(year), month, day);
}

std::string LineDateText(const LineDate& date) {
  return std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
         std::to_string(date.year);
}

std::string ReadLineField(const std::string& line, std::size_t& position, bool& error) {
  std::size_t at = std::min(position, line.size());
  at = SkipBlanks(line, at);
  std::string field;
  if (at == line.size() || line[at] != '"') {
    std::size_t end = std::min(line.find(',', at), line.size());
    field = Between(line, at, end);
    at = end;
  } else {
    std::size_t closing = line.find('"', at + 1);
    if (closing == kNone) {
      position = at;
      error = true;
      return {};
    }
    field = Between(line, at + 1, closing);
    at = SkipBlanks(line, closing + 1);
    if (at < line.size() && line[at] != ',') {
      position = at;
      error = true;
      return {};
    }
  }
  position = at;
  std::size_t first = field.find_first_not_of(' ');
  error = first == kNone;
  if (error) return {};
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

LineVerdict ParseFileLine(const std::string& line, const FileLineDependencies& dependencies,
                          std::string& split_file_name, FileRecord& record) {
  std::string fault;
  return ParseFileLine(line, dependencies, split_file_name, record, fault);
}

LineVerdict ParseFileLine(const std::string& line, const FileLineDependencies& dependencies,
                          std::string& split_file_name, FileRecord& record, std::string& fault) {
  auto invalid = [&fault](std::string description) {
    fault = std::move(description);
    return LineVerdict::kInvalid;
  };
  FileRecord next = record;
  std::string split = split_file_name;
  next.system_file = false;
  next.shared = false;

  std::size_t position = 0;
  std::optional<std::string> disk = FieldBeforeComma(line, position);
  if (!disk) return invalid("the line has no comma after its disk");
  next.source_disk = text::RoundToInt16(text::NumericValue(*disk));
  if (next.source_disk < 1) return invalid("the source disk is not a number of 1 or more");
  std::optional<std::string> split_field = FieldBeforeComma(line, position);
  if (!split_field) return invalid("the line has no comma after its split field");
  next.split = !split_field->empty();

  bool error = false;
  next.source_name = ReadLineField(line, position, error);
  if (error) return invalid("the source name is empty or its quotes are unbalanced");
  if (text::IsUncPath(next.source_name)) return invalid("the source name is a network path");
  position += 1;
  next.destination_name = ReadLineField(line, position, error);
  if (error) return invalid("the destination name is empty or its quotes are unbalanced");
  if (text::IsUncPath(next.destination_name))
    return invalid("the destination name is a network path");

  // A line that ends after the names is a later piece of the split file being read; a line
  // that goes on begins a file of its own, which it cannot while a split file lacks its last
  // piece.
  bool continuation = position >= line.size();
  if (continuation) {
    if (split.empty())
      return invalid("the line ends after the names, but no split file is being read");
    if (!text::SameIgnoringCase(split, next.destination_name))
      return invalid("a piece of " + next.destination_name + " while the pieces of " + split +
                     " are being read");
    next.destination_directory.clear();
    if (!next.split) split.clear();
  } else if (!split.empty()) {
    return LineVerdict::kUnfinishedSplitFile;
  } else if (next.split) {
    split = next.destination_name;
  }
  if (!continuation && !ReadDestinationFields(line, position + 1, dependencies, next, fault))
    return LineVerdict::kInvalid;

  record = std::move(next);
  split_file_name = std::move(split);
  return LineVerdict::kValid;
}

}  // namespace setupinfo
