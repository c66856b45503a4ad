#pragma once
// Whether a window's title, as read from the window, is the one a caller looks for.

#include <cstddef>
#include <string_view>

namespace helperlib {

// Titles are compared up to this many characters (a 100-byte buffer with its zero); a window
// whose title is longer never matches, however it begins.
inline constexpr std::size_t kLongestComparedTitle = 99;

// The read title holds up to kLongestComparedTitle + 1 characters, so that a longer title is
// seen as longer and not as its first 99 characters. Letter case counts.
bool WindowTitleMatches(std::string_view read_title, std::string_view wanted);

}  // namespace helperlib
