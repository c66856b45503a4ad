// The file-line parser on any bytes. An input is a run of file lines separated by line feeds,
// read in order with one record and one split-file name as a section walk reads them. Besides
// the sanitizers' own findings, a broken promise of the parser aborts: a valid line must keep
// every rule, and a run-time failure may only be an overflow.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installer/platform/setup_error.h"
#include "installer/setupinfo/file_line.h"
#include "installer/text/number_text.h"
#include "installer/text/path_text.h"

namespace {

using namespace setupinfo;

// Ends the process through abort, which the fuzzer takes as a crash and so keeps the input; the
// promise and the line are printed first.
void Require(bool holds, const char* promise, const std::string& line) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\nline: %s\n", promise, line.c_str());
  std::abort();
}

constexpr std::string_view kDestination = "C:\\APP\\";

// A machine whose destination is C:\APP\ and whose path check refuses wildcards, control
// characters and texts without a backslash at or after the third character.
std::string Resolve(const std::string& text) {
  // The macro is 10 characters long, so "$(AppPath)X\" becomes "C:\APP\X\". Unlike the installer's
  // own macros, it is matched here in this exact letter case.
  if (text.starts_with("$(AppPath)")) return std::string(kDestination) + text.substr(10);
  bool full = text.starts_with('\\') || (text.size() > 1 && text[1] == ':');
  return full ? text : std::string(kDestination) + text;
}

std::string Validate(const std::string& text) {
  // The cast matters where char is signed: bytes from 128 up would be negative and be refused as
  // control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("*?|<>\"").find(c) != std::string_view::npos)
      return "";
  // An empty result means refusal. "C:\x" passes with its backslash at index 2, while "\x" has
  // none from there on and is refused.
  if (text.find('\\', 2) == std::string::npos) return "";
  std::string path = text;
  text::AddPathSeparator(path);
  return path;
}

bool HasBlankAtAnEnd(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void CheckFieldReader(const std::string& line) {
  // Reads from the start of the line and from behind each comma. For "a," the starts are 0 and 2,
  // and the second one, at the very end of the line, must give an empty field with an error.
  for (std::size_t start = 0; start <= line.size(); start = line.find(',', start) + 1) {
    std::size_t position = start;
    bool error = false;
    std::string field = ReadLineField(line, position, error);
    Require(position >= start && position <= line.size(), "position stays in the line", line);
    Require(error == field.empty(), "an empty field is an error", line);
    Require(!HasBlankAtAnEnd(field), "fields are trimmed", line);
    // Without this stop, npos + 1 would wrap around to 0 and the loop would start over.
    if (line.find(',', start) == std::string::npos) break;
  }
}

void CheckDateReading(const std::string& line) {
  // A NaN is unequal to itself, so comparing two readings of the same text finds one.
  Require(text::NumericValue(line) == text::NumericValue(line), "numbers are never NaN", line);
  bool is_date = IsDateText(line);
  try {
    LineDate date = ParseLineDate(line);
    Require(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31,
            "every date read is a calendar date", line);
  } catch (const platform::SetupError& failure) {
    // An overflow is accepted for any text, but a type mismatch just for one that IsDateText has
    // refused; otherwise the test and the reading would disagree.
    Require(failure.number() == platform::kErrorOverflow ||
                (!is_date && failure.number() == platform::kErrorTypeMismatch),
            "a text that passed the date test reads as a date", line);
  }
}

void CheckLine(const std::string& line, std::string& split, FileRecord& record) {
  const FileLineDependencies machine{Resolve, Validate};
  // ParseFileLine may change the name in place, so a copy is needed to see whether a refused line
  // left it alone.
  std::string split_before = split;
  try {
    LineVerdict verdict = ParseFileLine(line, machine, split, record);
    if (verdict == LineVerdict::kUnfinishedSplitFile)
      Require(!split_before.empty(), "only a split file being read can be unfinished", line);
    // The rules below describe a record taken from a valid line; after any other verdict the
    // record is not examined.
    if (verdict != LineVerdict::kValid) {
      Require(split == split_before, "a line not taken keeps the split-file name", line);
      return;
    }
  } catch (const platform::SetupError& failure) {
    Require(failure.number() == platform::kErrorOverflow, "the only run-time failure is an overflow", line);
    Require(split == split_before, "an overflow keeps the split-file name", line);
    return;
  }
  Require(record.source_disk >= 1, "disk number at least 1", line);
  Require(record.size >= 0, "size not negative", line);
  for (const std::string* name : {&record.source_name, &record.destination_name}) {
    Require(!name->empty() && !text::IsUncPath(*name), "names present and local", line);
    Require(!HasBlankAtAnEnd(*name), "names trimmed", line);
  }
  Require(!(record.shared && record.system_file), "no shared system file", line);
  // A valid line with the split flag leaves a name behind for the next line, and one without it
  // leaves the name empty, which ends the split file.
  Require(record.split == !split.empty(), "the split-file name follows the split flag", line);
  // An empty directory marks a line that continues a split file. Together the two branches demand
  // that a line has a directory exactly when no split file was being read before it.
  if (record.destination_directory.empty()) {
    Require(!split_before.empty(), "a continuation line needs a split file", line);
  } else {
    Require(split_before.empty(), "a file begins only once no split file is being read", line);
    Require(!text::IsUncPath(record.destination_directory), "directory local", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  // Record and split-file name live outside the loop, so each line meets the state left by the one
  // before; continuation lines could not be reached otherwise.
  FileRecord record;
  std::string split;
  std::size_t start = 0;
  // The text behind the last line feed counts as a line even when empty: "a\n" gives "a" and "",
  // and an empty input gives one empty line.
  for (;;) {
    std::size_t end = input.find('\n', start);
    std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
    CheckFieldReader(line);
    CheckDateReading(line);
    CheckLine(line, split, record);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
