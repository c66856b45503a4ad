/*
 * Pins down how a version record lies in memory, is filled from text, is compared with another and
 * is marked as having no version. PartsOf and RecordOf turn records into plain lists of four
 * numbers and back, so that expectations read as {1, 2, 3, 4}, and TextOf prints such lists in
 * failure messages. Parsing and comparing run as tables of cases through parameterized tests,
 * while the layout, the mark and the version lines have tests of their own. The parser writes into
 * a record that the caller supplies, so several tests fill the record first to see what is
 * overwritten and what is left.
 */
#include "installer/setupinfo/version_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

namespace setupinfo {
namespace {

using Parts = std::array<unsigned, 4>;  // major, minor, third, fourth

Parts PartsOf(const VersionRecord& record) {
  return {record.major, record.minor, record.third, record.fourth};
}

// The parts are narrowed to 16 bits, so a table entry above 65535 would wrap without notice; such
// numbers belong in the parser's texts only.
VersionRecord RecordOf(Parts parts) {
  VersionRecord record;
  record.major = static_cast<std::uint16_t>(parts[0]);
  record.minor = static_cast<std::uint16_t>(parts[1]);
  record.third = static_cast<std::uint16_t>(parts[2]);
  record.fourth = static_cast<std::uint16_t>(parts[3]);
  return record;
}

std::string TextOf(Parts parts) {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
         std::to_string(parts[2]) + "." + std::to_string(parts[3]);
}

TEST(VersionRecordLayout, MatchesTheFixedFileInformationBlockByteForByte) {
  // The block as VerQueryValueA gives it: thirteen little-endian words, the file version
  // 0x00010002 0x00030004 standing for 1.2.3.4.
  const std::array<std::uint32_t, 13> block = {
      0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0x00090008, 0x00070006, 0x3F,
      0x2,        0x40004,    0x2,        0x0,        0x11,       0x22};
  VersionRecord record;
  // The copy below fills the record exactly, 13 words of 4 bytes making 52. Padding or an extra
  // field in the record stops the build here.
  static_assert(sizeof block == sizeof record);
  std::memcpy(static_cast<void*>(&record), block.data(), sizeof record);

  EXPECT_EQ(PartsOf(record), (Parts{1, 2, 3, 4}));
  EXPECT_EQ(record.signature, 0xFEEF04BDu);
  EXPECT_EQ(record.structure_version, 0x00010000u);
  EXPECT_EQ(record.product_version_high, 0x00090008u);
  EXPECT_EQ(record.product_version_low, 0x00070006u);
  EXPECT_EQ(record.flags_mask, 0x3Fu);
  EXPECT_EQ(record.flags, 0x2u);
  EXPECT_EQ(record.operating_system, 0x40004u);
  EXPECT_EQ(record.file_type, 0x2u);
  EXPECT_EQ(record.file_subtype, 0x0u);
  EXPECT_EQ(record.date_high, 0x11u);
  EXPECT_EQ(record.date_low, 0x22u);

  // From the ninth byte on: minor, major, fourth, third.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  // Each 32-bit word is stored low half first. 0x00010002 becomes the bytes 2, 0, 1, 0, which puts
  // minor at offset 8 and major at 10; 0x00030004 likewise puts fourth at 12 and third at 14.
  const unsigned char file_version[8] = {2, 0, 1, 0, 4, 0, 3, 0};
  EXPECT_EQ(std::memcmp(bytes + 8, file_version, sizeof file_version), 0);
}

struct ParseCase {
  const char* text;
  Parts parts;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ParseCase.
// Without it a failing case would not be shown as readable text.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << '"' << c.text << "\" gives " << TextOf(c.parts);
}

class ParseVersionTextTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseVersionTextTest, SetsTheFourParts) {
  VersionRecord record = RecordOf({9, 9, 9, 9});
  ParseVersionText(GetParam().text, record);
  EXPECT_EQ(PartsOf(record), GetParam().parts) << '"' << GetParam().text << '"';
}

// The text is split at its dots and each piece read on its own: "2 beta.5rc" gives the pieces "2
// beta" and "5rc", hence 2 and 5. The range applies to the value and not to the number of digits,
// so a long run of zeros before a 7 is still 7. A sign is read as well: "-0" is 0 and stays in
// range, "-1" does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseVersionTextTest,
    testing::Values(ParseCase{"1.2.3.4", {1, 2, 3, 4}}, ParseCase{"3", {3, 0, 0, 0}},
                    ParseCase{"3.1", {3, 1, 0, 0}}, ParseCase{"4.10.1998", {4, 10, 1998, 0}},
                    ParseCase{"", {0, 0, 0, 0}}, ParseCase{"beta", {0, 0, 0, 0}},
                    // A part is the number its text begins with.
                    ParseCase{"1.x.3", {1, 0, 3, 0}}, ParseCase{"2 beta.5rc", {2, 5, 0, 0}},
                    ParseCase{"1..3", {1, 0, 3, 0}}, ParseCase{"  7.  8", {7, 8, 0, 0}},
                    ParseCase{"+5.-0", {5, 0, 0, 0}}, ParseCase{"1. 2x", {1, 2, 0, 0}},
                    ParseCase{"1.\t2", {1, 0, 0, 0}},  // only blanks are skipped
                    // A fourth dot ends the fourth part; what follows is not read at all.
                    ParseCase{"1.2.3.4.5", {1, 2, 3, 4}},
                    ParseCase{"1.2.3.4.99999999", {1, 2, 3, 4}},
                    ParseCase{"1.2.3.4.", {1, 2, 3, 4}},
                    // Parts are 16-bit and unsigned: 32768 to 65535 are kept, anything outside 0 to
                    // 65535 turns the whole version into 0.0.0.0.
                    ParseCase{"32767.32768.40000.65535", {32767, 32768, 40000, 65535}},
                    ParseCase{"65536.1.1.1", {0, 0, 0, 0}}, ParseCase{"1.2.3.65536", {0, 0, 0, 0}},
                    ParseCase{"1.-1", {0, 0, 0, 0}},
                    ParseCase{"99999999999999999999999999.1", {0, 0, 0, 0}},
                    ParseCase{"00000000000000000000000007.1", {7, 1, 0, 0}}));

// Parsing into a record read from a file must keep the other fields, so one before the four parts
// and two after them are set and checked.
TEST(ParseVersionText, ChangesOnlyTheFourParts) {
  VersionRecord record;
  record.signature = 0xFEEF04BD;
  record.product_version_high = 0x00090008;
  record.date_low = 77;
  ParseVersionText("5.6.7.8", record);
  EXPECT_EQ(PartsOf(record), (Parts{5, 6, 7, 8}));
  EXPECT_EQ(record.signature, 0xFEEF04BDu);
  EXPECT_EQ(record.product_version_high, 0x00090008u);
  EXPECT_EQ(record.date_low, 77u);
}

struct NewerCase {
  Parts first;
  Parts second;
  bool first_is_newer;
};

void PrintTo(const NewerCase& c, std::ostream* out) {
  *out << TextOf(c.first) << (c.first_is_newer ? " is newer than " : " is not newer than ")
       << TextOf(c.second);
}

class IsStrictlyNewerTest : public testing::TestWithParam<NewerCase> {};

// The first part that differs decides, and equal records are not newer in either direction.
TEST_P(IsStrictlyNewerTest, ComparesMajorMinorThirdFourthInTurn) {
  const NewerCase& c = GetParam();
  EXPECT_EQ(IsStrictlyNewer(RecordOf(c.first), RecordOf(c.second)), c.first_is_newer);
}

// Parts compare as numbers, not as text: 1.10 is newer than 1.9, and 2.0 is newer than 1.99. They
// also compare as unsigned: taken as a signed 16-bit number, 40000 would be -25536 and lose to 2.
INSTANTIATE_TEST_SUITE_P(
    Pairs, IsStrictlyNewerTest,
    testing::Values(
        NewerCase{{1, 2, 0, 0}, {1, 2, 0, 0}, false}, NewerCase{{1, 10, 0, 0}, {1, 9, 0, 0}, true},
        NewerCase{{1, 9, 0, 0}, {1, 10, 0, 0}, false}, NewerCase{{2, 0, 0, 0}, {1, 99, 0, 0}, true},
        NewerCase{{1, 2, 3, 4}, {1, 2, 3, 5}, false}, NewerCase{{1, 2, 3, 5}, {1, 2, 3, 4}, true},
        NewerCase{{1, 2, 4, 0}, {1, 2, 3, 9}, true}, NewerCase{{0, 0, 0, 0}, {0, 0, 0, 0}, false},
        // 32768 and above are larger than every part below them, in every place.
        NewerCase{{32768, 0, 0, 0}, {32767, 0, 0, 0}, true},
        NewerCase{{1, 40000, 0, 0}, {1, 2, 0, 0}, true},
        NewerCase{{1, 2, 0, 0}, {1, 40000, 0, 0}, false},
        NewerCase{{1, 2, 0, 65535}, {1, 2, 0, 1}, true},
        NewerCase{{1, 2, 65535, 0}, {1, 2, 65534, 65535}, true},
        // The no-version mark is an ordinary major part of 32767 here.
        NewerCase{{32767, 0, 0, 0}, {2, 0, 0, 0}, true},
        NewerCase{{2, 0, 0, 0}, {32767, 0, 0, 0}, false}));

TEST(NoVersionMark, IsAMajorPartOf32767AndNothingElse) {
  VersionRecord record = RecordOf({1, 2, 3, 4});
  EXPECT_FALSE(HasNoVersion(record));
  MarkNoVersion(record);
  EXPECT_TRUE(HasNoVersion(record));
  // Marking replaces the major part alone; 2, 3 and 4 are still there.
  EXPECT_EQ(PartsOf(record), (Parts{32767, 2, 3, 4}));
  // The mark has no field of its own, so a version text beginning with 32767 sets it too. The
  // other parts are now 0, which shows that they play no role. 32768, one higher, is an ordinary
  // version again.
  ParseVersionText("32767", record);
  EXPECT_TRUE(HasNoVersion(record));
  ParseVersionText("32768", record);
  EXPECT_FALSE(HasNoVersion(record));
}

// An empty value and no value are different answers: "Version=" gives an empty string, "Version"
// without the equals sign gives nullopt. The value is what follows the first "=", blanks and
// further equals signs included.
TEST(VersionLineValue, FindsTheValueOnlyAtTheStartOfALineInAnyLetterCase) {
  EXPECT_EQ(VersionLineValue("Version=1.2"), "1.2");
  EXPECT_EQ(VersionLineValue("version=3"), "3");
  EXPECT_EQ(VersionLineValue("VERSION= 4.5 "), " 4.5 ");
  EXPECT_EQ(VersionLineValue("Version="), "");
  EXPECT_EQ(VersionLineValue("Version==7"), "=7");
  EXPECT_EQ(VersionLineValue(" Version=1.2"), std::nullopt);
  EXPECT_EQ(VersionLineValue("AppVersion=1.2"), std::nullopt);
  EXPECT_EQ(VersionLineValue("Version 1.2"), std::nullopt);
  EXPECT_EQ(VersionLineValue("Version"), std::nullopt);
  EXPECT_EQ(VersionLineValue(""), std::nullopt);
}

TEST(ParseVersionLineValue, ReadsTheThirdNumberAsTheFourthPart) {
  const std::pair<const char*, Parts> cases[] = {
      {"2.1.5", {2, 1, 0, 5}}, {"2.1.5.7", {2, 1, 0, 5}},   {"2.1", {2, 1, 0, 0}},
      {"3", {3, 0, 0, 0}},     {"1.2.70000", {0, 0, 0, 0}},
  };
  for (const auto& [text, parts] : cases) {
    VersionRecord record = RecordOf({9, 9, 9, 9});
    ParseVersionLineValue(text, record);
    EXPECT_EQ(PartsOf(record), parts) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace setupinfo
