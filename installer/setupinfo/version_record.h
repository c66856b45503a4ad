#pragma once
// File versions as values: the version record, dotted version text, the "Version=" line of a
// registration file, and which of two versions is newer.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace setupinfo {

// Laid out byte for byte as the fixed file-information block that VerQueryValueA gives for
// the root block "\", so that block is copied into a record as it is. Only the file version
// is used. Its two 32-bit words hold major and minor (high word) and third and fourth (low
// word), the first of each pair in the upper 16 bits; as the words are little-endian, the
// four parts lie in memory in the order minor, major, fourth, third.
//
// The parts are unsigned 16-bit values, as the version resource has them: a part of 32768 or
// more is larger than every part below it, in version text and in files alike.
struct VersionRecord {
  std::uint32_t signature = 0;
  std::uint32_t structure_version = 0;
  std::uint16_t minor = 0;
  std::uint16_t major = 0;
  std::uint16_t fourth = 0;
  std::uint16_t third = 0;
  std::uint32_t product_version_high = 0;
  std::uint32_t product_version_low = 0;
  std::uint32_t flags_mask = 0;
  std::uint32_t flags = 0;
  std::uint32_t operating_system = 0;
  std::uint32_t file_type = 0;
  std::uint32_t file_subtype = 0;
  std::uint32_t date_high = 0;
  std::uint32_t date_low = 0;
};

static_assert(std::endian::native == std::endian::little,
              "the part order of the version record holds on little-endian machines only");
static_assert(sizeof(VersionRecord) == 52);
static_assert(offsetof(VersionRecord, structure_version) == 4);
static_assert(offsetof(VersionRecord, minor) == 8);
static_assert(offsetof(VersionRecord, major) == 10);
static_assert(offsetof(VersionRecord, fourth) == 12);
static_assert(offsetof(VersionRecord, third) == 14);
static_assert(offsetof(VersionRecord, product_version_high) == 16);
static_assert(offsetof(VersionRecord, product_version_low) == 20);
static_assert(offsetof(VersionRecord, flags_mask) == 24);
static_assert(offsetof(VersionRecord, flags) == 28);
static_assert(offsetof(VersionRecord, operating_system) == 32);
static_assert(offsetof(VersionRecord, file_type) == 36);
static_assert(offsetof(VersionRecord, file_subtype) == 40);
static_assert(offsetof(VersionRecord, date_high) == 44);
static_assert(offsetof(VersionRecord, date_low) == 48);

// A major part of 32767 means that no version is known (a file line without a version field,
// a registration file without a "Version=" line). It is an ordinary value to IsStrictlyNewer:
// callers look for the mark before they compare.
inline constexpr std::uint16_t kNoVersionMajor = 32767;
inline void MarkNoVersion(VersionRecord& record) { record.major = kNoVersionMajor; }
inline bool HasNoVersion(const VersionRecord& record) { return record.major == kNoVersionMajor; }

// Sets the four parts from dotted text such as "4.10.0.1998"; the other words of the record
// stay as they were. Parts are read from the left, the text between dots being major, minor,
// third and fourth; missing parts are 0 and whatever follows a fourth dot is ignored. A part's
// value is the decimal number its text begins with, leading blanks skipped (0 when it does not
// begin with a number). When a part lies outside 0 to 65535 all four parts become 0. Never
// fails.
void ParseVersionText(const std::string& text, VersionRecord& record);

// The text after "Version=" (letter case ignored) when the line begins with it.
std::optional<std::string> VersionLineValue(const std::string& line);

// Sets the four parts from the value of a "Version=" line. Such a line names three parts,
// which are major, minor and fourth: "2.1.5" is read as 2.1.0.5, and a fourth number in the
// line is dropped ("2.1.5.7" is 2.1.0.5 too).
void ParseVersionLineValue(const std::string& value, VersionRecord& record);

// True when the first version is newer than the second: the parts are compared in the order
// major, minor, third, fourth, and the first that differs decides. Equal versions give false.
bool IsStrictlyNewer(const VersionRecord& first, const VersionRecord& second);

}  // namespace setupinfo
