/*
 * Reads a number from loosely written text and narrows doubles to 16-bit or 32-bit integers.
 * NumericValue first gathers the digits and the point into a string of their own, so from_chars
 * meets no blanks or sign; one template then serves both integer widths.
 */
#include "installer/text/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "installer/platform/setup_error.h"

namespace text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Integer>
Integer RoundTo(double value) {
  double rounded = std::nearbyint(value);
  // Written as a negated in-range test so that NaN, which fails both comparisons, also throws. For
  // 16 bits, 32767.4 rounds to 32767 and passes, while 32767.5 rounds to 32768 and throws.
  if (!(rounded >= std::numeric_limits<Integer>::min() &&
        rounded <= std::numeric_limits<Integer>::max()))
    throw platform::SetupError(platform::kErrorOverflow, "Overflow");
  return static_cast<Integer>(rounded);
}

}  // namespace

double NumericValue(const std::string& text) {
  bool negative = false;
  bool sign_allowed = true;
  bool point_seen = false;
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (sign_allowed && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (IsDigit(c) || (c == '.' && !point_seen)) {
      point_seen = point_seen || c == '.';
      digits += c;
    } else {
      break;
    }
    // A sign counts only before everything else that is kept: "1-2" gives 1 and "--5" gives 0.
    sign_allowed = false;
  }
  if (digits.find_first_of("0123456789") == std::string::npos) return 0;
  double value = 0;
  // More digits than a double can hold are the only way out of its range.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed)
          .ec == std::errc::result_out_of_range)
    value = std::numeric_limits<double>::infinity();
  return negative ? -value : value;
}

std::int16_t RoundToInt16(double value) { return RoundTo<std::int16_t>(value); }
std::int32_t RoundToInt32(double value) { return RoundTo<std::int32_t>(value); }

}  // namespace text
