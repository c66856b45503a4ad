/*
 * Checks the title comparison on plain strings, with no window or library involved. A table pairs
 * a title as read with the one wanted and covers letter case, prefixes in both directions, empty
 * titles and the length limit.
 */
#include "helperlib/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace helperlib {
namespace {

TEST(WindowTitleMatchesTest, OnlyTheSameTitleOfAtMost99CharactersMatches) {
  // Both repeat one letter, so they differ in length alone and a prefix comparison would wrongly
  // match them.
  const std::string title_99(99, 'T');
  const std::string title_100(100, 'T');
  struct Case {
    std::string read;
    std::string wanted;
    bool matches;
  } cases[] = {
      {"Tarn Ridge Maker Setup", "Tarn Ridge Maker Setup", true},
      {"Tarn Ridge Maker Setup", "tarn ridge maker setup", false},
      {"Tarn Ridge Maker Setup", "Tarn Ridge Maker", false},
      {"Tarn Ridge Maker", "Tarn Ridge Maker Setup", false},
      {"", "", true},
      {title_99, title_99, true},
      {title_100, title_100, false},
      // A longer title is read one character past the limit: its first 99 are not enough.
      {title_100, title_99, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowTitleMatches(c.read, c.wanted), c.matches)
        << "read " << c.read.size() << " characters '" << c.read << "', wanted '" << c.wanted
        << "'";
  }
}

}  // namespace
}  // namespace helperlib
