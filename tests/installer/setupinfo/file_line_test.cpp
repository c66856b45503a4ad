// File lines as values: the field reader, the numeric reading, the date test and every rule
// of a line, with the directory checks of the machine played by fakes.

#include "installer/setupinfo/file_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "installer/platform/setup_error.h"
#include "installer/text/number_text.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

using namespace std::string_literals;

// `start` is the position handed in and `end` the one handed back, which for a good field is the
// index of the comma, or the line's length when no comma follows.
struct FieldCase {
  std::string line;
  std::size_t start;
  std::string field;
  std::size_t end;
  bool error;
};

// The position is not moved past the comma: "abc,def" from 0 ends at 3, so a caller must add one
// to reach "def". Blanks after a field are consumed, as "  abc  ,x" ends at 7. An empty field sets
// the error too, so the flag alone does not tell an empty field from a malformed one.
TEST(ReadLineFieldTest, ReadsBareAndQuotedFields) {
  for (const FieldCase& c : std::vector<FieldCase>{
           {"abc,def", 0, "abc", 3, false},
           {"a,bc", 2, "bc", 4, false},
           {"  abc  ,x", 0, "abc", 7, false},
           {"abc", 0, "abc", 3, false},
           // A quoted field may hold commas; blanks inside the quotes are trimmed too.
           {"\"a,b\",x", 0, "a,b", 5, false},
           {"  \" a b \"  ,x", 0, "a b", 11, false},
           {"\"ab\"  ", 0, "ab", 6, false},
           {"\"a\"\"", 0, "", 3, true},  // a quote right after the closing one
           {"a\0b,c"s, 0, "a\0b"s, 3, false},
           // Empty fields.
           {"", 0, "", 0, true},
           {",x", 0, "", 0, true},
           {"   ,x", 0, "", 3, true},
           {"\"\",x", 0, "", 2, true},
           {"\"   \"", 0, "", 5, true},
           // A quote without its closing quote leaves the position at the opening quote.
           {"\"a,b", 0, "", 0, true},
           {"x,  \"ab", 2, "", 4, true},
           // Text between the closing quote and the comma.
           {"\"ab\"c,x", 0, "", 4, true},
           {"\"ab\" c", 0, "", 5, true},
           // Starting past the end of the line reads nothing.
           {"ab", 5, "", 2, true},
       }) {
    std::size_t position = c.start;
    bool error = !c.error;  // the reader must set or clear it either way
    EXPECT_EQ(ReadLineField(c.line, position, error), c.field) << c.line;
    EXPECT_EQ(position, c.end) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
}

// " 1 2 " reads as 12 and "- . 5" as -0.5, since blanks, tabs and line feeds are dropped even
// inside a number. A carriage return is not: "\r5" gives 0. There is no exponent or hexadecimal
// form, so "1e5" stops at 1 and "&H10" gives 0.
TEST(NumericValueTest, SkipsBlanksAnywhereAndStopsAtTheFirstOtherCharacter) {
  for (const auto& [text, value] : std::vector<std::pair<std::string, double>>{
           {"", 0},        {"12", 12},      {" 1 2 ", 12},        {"\t-\n3", -3},
           {"+7", 7},      {"1.5", 1.5},    {"1.5.3", 1.5},       {".25", 0.25},
           {"12abc", 12},  {"abc", 0},      {"-", 0},             {".", 0},
           {"+-5", 0},     {"- . 5", -0.5}, {"96 12:00:00", 9612}, {"1e5", 1},
           {"&H10", 0},    {"7/15/96", 7},  {"\r5", 0},           {"00042", 42},
       })
    EXPECT_EQ(text::NumericValue(text), value) << '"' << text << '"';
  // Four hundred nines exceed the largest double, about 1.8e308. The result is infinity rather
  // than an error, and the overflow is raised later, when the value is rounded to an integer type.
  EXPECT_EQ(text::NumericValue(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(text::NumericValue("-" + std::string(400, '9')),
            -std::numeric_limits<double>::infinity());
}

TEST(NumericValueTest, RoundsHalvesToEvenAndRaisesOverflowOutsideTheType) {
  EXPECT_EQ(text::RoundToInt16(2.5), 2);
  EXPECT_EQ(text::RoundToInt16(3.5), 4);
  EXPECT_EQ(text::RoundToInt16(-2.5), -2);
  EXPECT_EQ(text::RoundToInt16(2.51), 3);
  EXPECT_EQ(text::RoundToInt16(32767), 32767);
  EXPECT_EQ(text::RoundToInt16(-32768.5), -32768);
  EXPECT_EQ(text::RoundToInt32(2147483647), 2147483647);
  EXPECT_EQ(text::RoundToInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
  // Infinity is in the list because NumericValue returns it for very long digit strings;
  // converting it to an integer unchecked would be undefined behaviour.
  for (double value : {32767.5, 32768.0, -32769.0, std::numeric_limits<double>::infinity()}) {
    try {
      text::RoundToInt16(value);
      // Reached only when nothing was thrown; without it, a value that wrongly fitted would pass
      // unnoticed.
      ADD_FAILURE() << value << " fitted";
    } catch (const platform::SetupError& failure) {
      EXPECT_EQ(failure.number(), platform::kErrorOverflow);
    }
  }
  // The half rounds to the even 2147483648, one past the largest 32-bit value.
  EXPECT_THROW(text::RoundToInt32(2147483647.5), platform::SetupError);
  EXPECT_THROW(text::RoundToInt32(-2147483649.0), platform::SetupError);
  EXPECT_THROW(text::RoundToInt32(-std::numeric_limits<double>::infinity()), platform::SetupError);
}

TEST(DateTextTest, AcceptsMonthDayYearWithAnOptionalTime) {
  // The year may have one to four digits, as "1/1/0", "1/1/196" and "12/31/9999" show. A time
  // needs a blank before it, but AM or PM may follow the minutes directly.
  for (const char* text : {"7/15/96", "7/15/1996", "07/05/96", " 7/15/96  ", "1/1/0",
                           "12/31/9999", "2/29/96", "2/29/2000", "7/15/96 12:00:00",
                           "7/15/96 0:00", "7/15/96  23:59:59 ", "7/15/96 9:05 PM",
                           "7/15/96 12:00am", "1/1/196"})
    EXPECT_TRUE(IsDateText(text)) << text;
  // 29 February is tested against the real year: "00" means 1900, which is no leap year, so
  // "2/29/00" fails where "2/29/2000" passes. An hour alone is no time, 13 does not go with PM,
  // and a tab does not separate the date from the time.
  for (const char* text : {"", " ", "7/15", "7/15/", "/15/96", "7-15-96", "7.15.96",
                           "15 July 1996", "13/1/96", "0/1/96", "1/0/96", "4/31/96", "2/29/97",
                           "2/29/00", "2/29/1900", "7/15/96x", "7/15/19960", "123/1/96",
                           "7/15/-96", "+7/15/96", "7/15/96,", "7/15/9612:00",
                           "7/15/96 25:00", "7/15/96 12:60", "7/15/96 12:00:60",
                           "7/15/96 13:00 PM", "7/15/96 12", "7/15/96 noon",
                           "7/15/96 12:00:00 later", "7/15/96\t12:00"})
    EXPECT_FALSE(IsDateText(text)) << text;
}

// The parts are taken by their numeric value, without the checks of IsDateText. A two-digit 96
// gets 1900 added, and 0 becomes 1900, but 96 with the hour 12 run into it is 9612 and stays as it
// is.
TEST(DateTextTest, ParseLineDateRunsTheTimeIntoTheYear) {
  EXPECT_EQ(ParseLineDate("7/15/96"), (LineDate{1996, 7, 15}));
  EXPECT_EQ(ParseLineDate("7/15/1996"), (LineDate{1996, 7, 15}));
  EXPECT_EQ(ParseLineDate("7/15/96 12:00:00"), (LineDate{9612, 7, 15}));
  EXPECT_EQ(ParseLineDate(" 1 / 2 / 0"), (LineDate{1900, 1, 2}));
  // 961 is no leap year: the day after 28 February rolls into March.
  EXPECT_EQ(ParseLineDate("2/29/96 1:00"), (LineDate{961, 3, 1}));
  // Month 13 of 1999 is January 2000, and day 32 of that month is 1 February.
  EXPECT_EQ(ParseLineDate("13/32/99"), (LineDate{2000, 2, 1}));
  try {
    // A text that passes as a date can still fail here: the hour runs into the four-digit year,
    // and the result does not fit the year field.
    ParseLineDate("7/15/1996 12:00");
    ADD_FAILURE() << "the year 199612 fitted";
  } catch (const platform::SetupError& failure) {
    EXPECT_EQ(failure.number(), platform::kErrorOverflow);
  }
  // A text without two slashes cannot be divided into month, day and year. It raises a type
  // mismatch, so callers can tell it from a year that is too large.
  for (const char* text : {"7/15", "7-15-96", ""}) {
    try {
      ParseLineDate(text);
      ADD_FAILURE() << text;
    } catch (const platform::SetupError& failure) {
      EXPECT_EQ(failure.number(), platform::kErrorTypeMismatch) << text;
    }
  }
}

// The machine behind the destination directory: macros of a destination "C:\Quillora\", and a
// path check that wants a backslash at or after the third character and no wildcard.
constexpr char kDestination[] = "C:\\Quillora\\";

bool StartsWithIgnoringCase(const std::string& text, const std::string& head) {
  // The size is checked first because the loop indexes `text` by the length of `head`.
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(head[i])))
      return false;
  return true;
}

// A macro is matched at the start of the text, closing bracket included, so "$(WinSysPath)" does
// not match "$(WinSysPathSysFile)" and the order of the table does not matter.
std::string FakeResolve(const std::string& text) {
  for (const auto& [macro, directory] : std::vector<std::pair<std::string, std::string>>{
           {"$(AppPath)", kDestination},
           {"$(WinSysPath)", "C:\\WINNT\\SYSTEM32\\"},
           {"$(WinSysPathSysFile)", "C:\\WINNT\\SYSTEM32\\"}}) {
    if (StartsWithIgnoringCase(text, macro)) {
      // The comparison adds 1 when a backslash follows the macro. "$(AppPath)\Help" thus gives
      // "C:\Quillora\Help", without doubling the backslash that the directory ends in.
      std::size_t rest = macro.size() + (text.size() > macro.size() && text[macro.size()] == '\\');
      return directory + text.substr(rest);
    }
  }
  // An empty text is not a full path, so it becomes the destination itself. That is how a line
  // with an empty directory field gets "C:\Quillora\".
  bool full = text.starts_with('\\') || (text.size() > 1 && text[1] == ':');
  return full ? text : kDestination + text;
}

// An empty result means that the path is rejected. "C:" fails for want of a backslash from index 2
// on, but "\\srv\share" has one at index 5 and passes, so refusing a network path is left to
// ParseFileLine.
std::string FakeValidate(const std::string& text) {
  if (text.find_first_of("*?|") != std::string::npos || text.find('\\', 2) == std::string::npos)
    return "";
  std::string path = text;
  text::AddPathSeparator(path);
  return path;
}

// The first function resolves macros and the second checks the path. Both take and return a
// string, so swapping them would still compile.
const FileLineDependencies kFakeMachine{FakeResolve, FakeValidate};

// One string holds the record's fields, so a single comparison also catches a field that changed
// when it should have been kept. A field added to FileRecord has to be added here to be covered.
std::string Summary(const FileRecord& r) {
  std::ostringstream out;
  out << "disk=" << r.source_disk << " split=" << r.split << " src=" << r.source_name
      << " dst=" << r.destination_name << " dir=" << r.destination_directory
      << " reg=" << r.register_text << " shared=" << r.shared << " sys=" << r.system_file
      << " date=" << r.date.year << "-" << r.date.month << "-" << r.date.day
      << " size=" << r.size << " ver=" << r.version.major << "." << r.version.minor << "."
      << r.version.third << "." << r.version.fourth;
  return out.str();
}

// A record as the previous line left it, so that every field a line sets shows.
FileRecord PreviousRecord() {
  FileRecord record;
  record.source_disk = 9;
  record.split = true;
  record.source_name = record.destination_name = "OLD.BIN";
  record.destination_directory = "D:\\OLD\\";
  record.register_text = "$(REMOTE)";
  record.shared = record.system_file = true;
  record.date = {1990, 1, 1};
  record.size = 77;
  // Four different parts show which of them a line overwrites: without a version field the major
  // part alone becomes 32767, giving 32767.8.7.6.
  record.version.major = 9;
  record.version.minor = 8;
  record.version.third = 7;
  record.version.fourth = 6;
  return record;
}

struct LineCase {
  std::string line;
  std::string summary;  // empty: the line is invalid
};

TEST(ParseFileLineTest, FillsTheRecordFromEachValidLine) {
  // The part of the summary that the README.TXT cases share; disk, split mark, source name, size
  // and version are spelled out in the case.
  const std::string base = "dst=README.TXT dir=C:\\Quillora\\ reg= shared=0 sys=0 date=1997-1-1";
  for (const LineCase& c : std::vector<LineCase>{
           {"1,,README.TXT,README.TXT,$(AppPath),,,1/1/97,120,1.0.0.0",
            "disk=1 split=0 src=README.TXT " + base + " size=120 ver=1.0.0.0"},
           // The names may be quoted, a quoted name may hold a comma, and blanks around a
           // name go.
           {"1,,\"READ,ME.TXT\", \"README.TXT\" ,$(AppPath),,,1/1/97,120,1.0.0.0",
            "disk=1 split=0 src=READ,ME.TXT " + base + " size=120 ver=1.0.0.0"},
           {"1,,  README.TXT  ,README.TXT  ,$(AppPath),,,1/1/97,120,1.0.0.0",
            "disk=1 split=0 src=README.TXT " + base + " size=120 ver=1.0.0.0"},
           // The disk number is read as a number and rounded.
           {" 2x,,README.TXT,README.TXT,$(AppPath),,,1/1/97,120,1.0.0.0",
            "disk=2 split=0 src=README.TXT " + base + " size=120 ver=1.0.0.0"},
           {"1.5,,README.TXT,README.TXT,$(AppPath),,,1/1/97,120,1.0.0.0",
            "disk=2 split=0 src=README.TXT " + base + " size=120 ver=1.0.0.0"},
           // No version field: the no-version mark, the other parts as they were.
           {"1,,README.TXT,README.TXT,$(AppPath),,,1/1/97,120",
            "disk=1 split=0 src=README.TXT " + base + " size=120 ver=32767.8.7.6"},
           {"1,,README.TXT,README.TXT,$(AppPath),,,1/1/97,120,",
            "disk=1 split=0 src=README.TXT " + base + " size=120 ver=0.0.0.0"},
           {"1,,README.TXT,README.TXT,$(AppPath),,,1/1/97,,4.1",
            "disk=1 split=0 src=README.TXT " + base + " size=0 ver=4.1.0.0"},
           {"1,,README.TXT,README.TXT,$(AppPath),,,1/1/97, 1 2 0 bytes,1.0,extra",
            "disk=1 split=0 src=README.TXT " + base + " size=120 ver=1.0.0.0"},
           // Directories: relative to the destination, full, with a macro.
           {"1,,A.HLP,A.HLP,Help,,,7/15/96,5,1",
            "disk=1 split=0 src=A.HLP dst=A.HLP dir=C:\\Quillora\\Help\\ reg= shared=0 sys=0 "
            "date=1996-7-15 size=5 ver=1.0.0.0"},
           {"1,,A.HLP,A.HLP,,,,7/15/96,5,1",
            "disk=1 split=0 src=A.HLP dst=A.HLP dir=C:\\Quillora\\ reg= shared=0 sys=0 "
            "date=1996-7-15 size=5 ver=1.0.0.0"},
           {"3,,A.DLL,A.DLL,D:\\Shared,$(DLLSELFREGISTER),$(shared),7/15/1996,5,1",
            "disk=3 split=0 src=A.DLL dst=A.DLL dir=D:\\Shared\\ reg=$(DLLSELFREGISTER) shared=1 "
            "sys=0 date=1996-7-15 size=5 ver=1.0.0.0"},
           {"1,,M.DLL,M.DLL,$(winsyspathsysfile),,,7/15/96 12:00:00,5,4.0",
            "disk=1 split=0 src=M.DLL dst=M.DLL dir=C:\\WINNT\\SYSTEM32\\ reg= shared=0 sys=1 "
            "date=9612-7-15 size=5 ver=4.0.0.0"},
           {"1,,M.DLL,M.DLL,$(WinSysPath),,$(SHARED),7/15/96,5,4.0",
            "disk=1 split=0 src=M.DLL dst=M.DLL dir=C:\\WINNT\\SYSTEM32\\ reg= shared=1 sys=0 "
            "date=1996-7-15 size=5 ver=4.0.0.0"},
       }) {
    // A new record for each line keeps the result of one case from hiding a field that the next
    // fails to set.
    FileRecord record = PreviousRecord();
    std::string split;
    ASSERT_EQ(ParseFileLine(c.line, kFakeMachine, split, record), LineVerdict::kValid) << c.line;
    EXPECT_EQ(Summary(record), c.summary) << c.line;
    // The split field is empty in all of these lines, so none of them begins a split file.
    EXPECT_EQ(split, "") << c.line;
  }
}

TEST(ParseFileLineTest, RejectsEveryLineThatBreaksARule) {
  // The tail starts with the comma that closes the directory, then has empty register and shared
  // fields and a valid date, size and version. A line ending in it is therefore refused for what
  // stands before.
  const std::string tail = ",,,1/1/97,120,1.0.0.0";
  // "0.4" rounds to disk 0 and "-0.6" to size -1, so the rules apply to the rounded numbers. Two
  // leading slashes of either kind, in any mix, mark a network path. The shared text must match
  // exactly apart from case, so a leading blank spoils it. A system file cannot also be shared,
  // even where its macro stands in the middle of the path.
  for (const std::string& line : std::vector<std::string>{
           // Disk number.
           "0,,A.TXT,A.TXT,$(AppPath)" + tail,
           ",,A.TXT,A.TXT,$(AppPath)" + tail,
           "-1,,A.TXT,A.TXT,$(AppPath)" + tail,
           "0.4,,A.TXT,A.TXT,$(AppPath)" + tail,
           "one,,A.TXT,A.TXT,$(AppPath)" + tail,
           // Too few commas to reach the names.
           "1",
           "A.TXT",
           "1,",
           "1,A.TXT",
           // Source and destination names: empty, unclosed, network paths.
           "1,,,A.TXT,$(AppPath)" + tail,
           "1,,  ,A.TXT,$(AppPath)" + tail,
           "1,,\"\",A.TXT,$(AppPath)" + tail,
           "1,,A.TXT,,$(AppPath)" + tail,
           "1,,A.TXT",
           "1,,A.TXT,",
           "1,,\"A.TXT,A.TXT,$(AppPath)" + tail,
           "1,,A.TXT,\"A.TXT,$(AppPath)" + tail,
           "1,,\"A\"B,A.TXT,$(AppPath)" + tail,
           "1,,\\\\srv\\A.TXT,A.TXT,$(AppPath)" + tail,
           "1,,A.TXT,//srv/A.TXT,$(AppPath)" + tail,
           "1,,\\/A.TXT,A.TXT,$(AppPath)" + tail,
           "1,,A.TXT,/\\A.TXT,$(AppPath)" + tail,
           "1,,\\,A.TXT,$(AppPath)" + tail,
           // Four fields with no split file in progress.
           "1,,A.TXT,A.TXT",
           "1,x,A.TXT,A.TXT",
           // Destination directory: no comma after it, rejected by the path check, a network
           // path.
           "1,,A.TXT,A.TXT,$(AppPath)",
           "1,,A.TXT,A.TXT,C:\\*" + tail,
           "1,,A.TXT,A.TXT,C:" + tail,
           "1,,A.TXT,A.TXT,\\\\srv\\share" + tail,
           // Register and shared fields.
           "1,,A.TXT,A.TXT,$(AppPath),",
           "1,,A.TXT,A.TXT,$(AppPath),,",
           "1,,A.TXT,A.TXT,$(AppPath),,yes,1/1/97,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),, $(Shared),1/1/97,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,$(Shared)x,1/1/97,120,1.0.0.0",
           "1,,A.DLL,A.DLL,$(WinSysPathSysFile),,$(Shared),1/1/97,120,1.0.0.0",
           "1,,A.DLL,A.DLL,C:\\x$(WINSYSPATHSYSFILE)y,,$(Shared),1/1/97,120,1.0.0.0",
           // Date: missing, not a date, no comma after it.
           "1,,A.TXT,A.TXT,$(AppPath),,,,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,yesterday,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,2/30/97,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,1/1/97",
           // The lines whose later fields would otherwise be read from the line's start.
           "7/15/96,,A.TXT,A.TXT,$(AppPath),,",
           "7/15/96,,A.TXT,A.TXT,$(AppPath),,,1/1/97",
           // Size.
           "1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,-1,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,-0.6",
       }) {
    FileRecord record = PreviousRecord();
    // No split file is in progress, which is what makes the lines with four fields invalid.
    std::string split;
    EXPECT_EQ(ParseFileLine(line, kFakeMachine, split, record), LineVerdict::kInvalid) << line;
    // Many of these lines break a rule after several good fields, so those fields must not reach
    // the record before the whole line has passed.
    EXPECT_EQ(Summary(record), Summary(PreviousRecord())) << line;
  }
}

TEST(ParseFileLineTest, HandsTheDirectoryTextToTheMacroThenToThePathCheck) {
  std::vector<std::string> resolved, validated;
  // Both functions log into the vectors by reference, so the vectors must outlive `machine`. Their
  // distinct results show which text is passed on and which is stored.
  FileLineDependencies machine{
      [&](const std::string& text) {
        resolved.push_back(text);
        return "E:\\Resolved" + text;
      },
      [&](const std::string& text) {
        validated.push_back(text);
        return "E:\\Checked\\";
      }};
  FileRecord record;
  std::string split;
  // The directory field keeps the blanks around it, unlike the names, which are trimmed. What the
  // first function returns goes unchanged to the second.
  ASSERT_EQ(ParseFileLine("1,,A,B, $(Other)\\x ,,,1/1/97,1", machine, split, record),
            LineVerdict::kValid);
  // A single entry also shows that the function was called once for the line.
  EXPECT_EQ(resolved, std::vector<std::string>{" $(Other)\\x "});
  EXPECT_EQ(validated, std::vector<std::string>{"E:\\Resolved $(Other)\\x "});
  EXPECT_EQ(record.destination_directory, "E:\\Checked\\");
}

TEST(ParseFileLineTest, NumbersTooLargeForTheirFieldRaiseOverflowAndChangeNothing) {
  // 32768 is one past the largest disk number and 2147483648 one past the largest size.
  // -2147483649 raises the overflow before the rule against negative sizes can call the line
  // invalid. The date passes the date test, but its year reads as 199612.
  for (const std::string& line : std::vector<std::string>{
           "32768,,A.TXT,A.TXT,$(AppPath),,,1/1/97,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,7/15/1996 12:00,120,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,2147483648,1.0.0.0",
           "1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,-2147483649,1.0.0.0",
           "1,x,A.TXT,A.TXT,$(AppPath),,,1/1/97," + std::string(400, '9'),
       }) {
    FileRecord record = PreviousRecord();
    std::string split;
    try {
      (void)ParseFileLine(line, kFakeMachine, split, record);
      ADD_FAILURE() << line;
    } catch (const platform::SetupError& failure) {
      EXPECT_EQ(failure.number(), platform::kErrorOverflow) << line;
    }
    EXPECT_EQ(Summary(record), Summary(PreviousRecord())) << line;
    // The last line has a split field, yet its size overflows, so the split name may not be noted
    // until the numbers have been read.
    EXPECT_EQ(split, "") << line;
  }
  FileRecord record;
  std::string split;
  // The largest values that fit, 32767 and 2147483647, are accepted.
  EXPECT_EQ(ParseFileLine("32767,,A,A,,,,1/1/97,2147483647", kFakeMachine, split, record),
            LineVerdict::kValid);
}

struct SequenceStep {
  std::string line;
  LineVerdict verdict;
  // Empty after a continuation line, and still the earlier directory after a refused one.
  std::string directory_after;
  std::string split_after;
};

// `split` is taken by value, so a sequence can begin with a file already in progress. The record
// and the name then pass from step to step, as they do when a section is walked.
void ExpectSequence(const std::vector<SequenceStep>& steps, std::string split = "") {
  FileRecord record = PreviousRecord();
  for (const SequenceStep& step : steps) {
    EXPECT_EQ(ParseFileLine(step.line, kFakeMachine, split, record), step.verdict) << step.line;
    EXPECT_EQ(record.destination_directory, step.directory_after) << step.line;
    EXPECT_EQ(split, step.split_after) << step.line;
  }
}

TEST(ParseFileLineTest, SplitFilePiecesFollowEachOther) {
  constexpr LineVerdict kValid = LineVerdict::kValid;
  // Three pieces: the first with all fields, the others with four; the last clears the name.
  ExpectSequence({
      {"1,split,BIG.1,BIG.DAT,$(AppPath),,,7/15/96,300000,2.0", kValid, "C:\\Quillora\\",
       "BIG.DAT"},
      {"2,split,BIG.2,big.dat", kValid, "", "BIG.DAT"},
      {"3,,BIG.3,BIG.DAT", kValid, "", ""},
      {"3,,NEXT.TXT,NEXT.TXT,$(AppPath),,,7/15/96,1", kValid, "C:\\Quillora\\", ""},
  });
  // A piece of another file is invalid. A line with a destination directory would begin a
  // file while the split file still lacks its last piece, whatever it names.
  for (const auto& [line, verdict] : std::vector<std::pair<std::string, LineVerdict>>{
           {"2,y,OTHER.2,OTHER.DAT", LineVerdict::kInvalid},
           {"2,,OTHER.2,OTHER.DAT", LineVerdict::kInvalid},
           {"1,,OTHER.TXT,OTHER.TXT,$(AppPath),,,7/15/96,1", LineVerdict::kUnfinishedSplitFile},
           {"1,y,OTHER.TXT,OTHER.TXT,$(AppPath),,,7/15/96,1", LineVerdict::kUnfinishedSplitFile},
           {"2,y,BIG.2,BIG.DAT,Sub,,,7/15/96,3,2.0", LineVerdict::kUnfinishedSplitFile},
           {"3,,BIG.3,BIG.DAT,$(AppPath),,,7/15/96,3,2.0", LineVerdict::kUnfinishedSplitFile}})
    ExpectSequence({{line, verdict, "D:\\OLD\\", "BIG.DAT"}}, "BIG.DAT");
}

TEST(ParseFileLineTest, AContinuationLineKeepsTheFieldsItDoesNotHave) {
  FileRecord record = PreviousRecord();
  std::string split = "BIG.DAT";
  // The line sets the disk number, the split mark and the two names, trimmed of quotes and blanks.
  ASSERT_EQ(ParseFileLine("4,,\"BIG.4\" ,BIG.DAT  ", kFakeMachine, split, record),
            LineVerdict::kValid);
  // The directory is emptied and the shared and system-file flags are cleared, while register
  // text, date, size and version keep the values of the line before. Later pieces rely on this for
  // the first piece's size.
  EXPECT_EQ(Summary(record),
            "disk=4 split=0 src=BIG.4 dst=BIG.DAT dir= reg=$(REMOTE) shared=0 sys=0 "
            "date=1990-1-1 size=77 ver=9.8.7.6");
}

}  // namespace
}  // namespace setupinfo
