/*
 * Turns dotted version text into four 16-bit parts and orders records by them. PartValue reads
 * each part alone, and one refusal zeroes all four. The value that VersionLineValue cuts from a
 * line goes to ParseVersionLineValue, which reuses the dotted parse and then moves the third
 * number.
 */
#include "installer/setupinfo/version_record.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string_view>
#include <tuple>

#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

constexpr std::string_view kVersionLinePrefix = "Version=";
constexpr long kLargestPart = std::numeric_limits<std::uint16_t>::max();

// The number the part's text begins with, leading blanks skipped; nothing when it lies
// outside the range of a part. Reading stops once the digits pass that range, so no length
// of text can overflow it.
std::optional<std::uint16_t> PartValue(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  // A blank part counts as 0, so "4..2" is read as 4.0.2.0.
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') {
    negative = text[at] == '-';
    ++at;
  }
  long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Checked after every digit, so the value never exceeds 655359 before the loop stops.
    if (value > kLargestPart) return std::nullopt;
  }
  // "-0" is accepted as 0, while "-1" is refused.
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

void ParseVersionText(const std::string& text, VersionRecord& record) {
  std::array<std::uint16_t, 4> parts{};  // major, minor, third, fourth
  std::string_view rest = text;
  for (std::uint16_t& part : parts) {
    std::size_t dot = rest.find('.');
    std::optional<std::uint16_t> value = PartValue(rest.substr(0, dot));
    if (!value) {
      parts = {};
      break;
    }
    part = *value;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  record.major = parts[0];
  record.minor = parts[1];
  record.third = parts[2];
  record.fourth = parts[3];
}

std::optional<std::string> VersionLineValue(const std::string& line) {
  std::string_view view = line;
  if (!text::SameIgnoringCase(view.substr(0, kVersionLinePrefix.size()), kVersionLinePrefix))
    return std::nullopt;
  return std::string(view.substr(kVersionLinePrefix.size()));
}

void ParseVersionLineValue(const std::string& value, VersionRecord& record) {
  ParseVersionText(value, record);
  // The third part must be copied before it is cleared, or its number would be lost.
  record.fourth = record.third;
  record.third = 0;
}

bool IsStrictlyNewer(const VersionRecord& first, const VersionRecord& second) {
  // The parts are named in order of weight because the record holds minor before major and fourth
  // before third; comparing in memory order would rank 3.9 above 4.0.
  return std::tie(first.major, first.minor, first.third, first.fourth) >
         std::tie(second.major, second.minor, second.third, second.fourth);
}

}  // namespace setupinfo
