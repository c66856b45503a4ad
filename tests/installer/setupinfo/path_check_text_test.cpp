// The text rules of the path checks.

#include "installer/setupinfo/path_check_text.h"

#include <gtest/gtest.h>

namespace setupinfo {
namespace {

// The first two characters are left out of the search, so the backslashes that open a share name
// do not count: "\\srv" has them at positions 0 and 1 and fails, while "APPS\DOC" has one at
// position 4 and passes.
TEST(PathCheckTextTest, ADirectoryNeedsABackslashFromItsThirdCharacter) {
  EXPECT_FALSE(HasSeparatorFromThirdCharacter("C:"));
  EXPECT_FALSE(HasSeparatorFromThirdCharacter("\\\\srv"));
  EXPECT_FALSE(HasSeparatorFromThirdCharacter("\\A"));
  EXPECT_TRUE(HasSeparatorFromThirdCharacter("C:\\"));
  EXPECT_TRUE(HasSeparatorFromThirdCharacter("APPS\\DOC"));
}

// One call takes off a single backslash, so a doubled one leaves a path that still ends in "\".
TEST(PathCheckTextTest, OneTrailingBackslashGoesButADriveRootKeepsIt) {
  EXPECT_EQ(WithoutTrailingSeparator("C:\\APPS\\"), "C:\\APPS");
  EXPECT_EQ(WithoutTrailingSeparator("C:\\APPS\\\\"), "C:\\APPS\\");
  EXPECT_EQ(WithoutTrailingSeparator("C:\\APPS"), "C:\\APPS");
  EXPECT_EQ(WithoutTrailingSeparator("C:\\"), "C:\\");
  EXPECT_EQ(WithoutTrailingSeparator("\\\\srv\\pub\\"), "\\\\srv\\pub");
}

TEST(PathCheckTextTest, CharactersThatNoFileNameMayHold) {
  // A colon is accepted only straight after the drive letter; one further on, or in a server name,
  // is refused.
  for (const char* bad : {"C:\\A<B", "C:\\A>B", "C:\\A\"B", "C:\\A|B", "C:\\A*", "C:\\A?",
                          "C:\\A\tB", "C:\\A:B", "\\\\srv:1\\pub"})
    EXPECT_TRUE(HasInvalidPathCharacters(bad)) << bad;
  for (const char* good : {"C:\\APPS", "c:\\Program Files\\Tarn (2)", "\\\\srv\\pub\\a;b,c", "C:"})
    EXPECT_FALSE(HasInvalidPathCharacters(good)) << good;
  // The explicit length of 6 keeps the NUL and the "B" in the string. Built from the bare literal
  // it would stop at "C:\A", which is valid.
  EXPECT_TRUE(HasInvalidPathCharacters(std::string("C:\\A\0B", 6)));
}

TEST(PathCheckTextTest, TheListingThatShowsADriveOrShareCanBeRead) {
  EXPECT_EQ(DriveListingPattern("C:\\APPS\\DOC"), "C:\\*");
  EXPECT_EQ(DriveListingPattern("e:"), "e:\\*");
  EXPECT_EQ(DriveListingPattern("\\\\srv\\pub\\apps"), "\\\\srv\\pub\\*");
  EXPECT_EQ(DriveListingPattern("\\\\srv\\pub"), "\\\\srv\\pub\\*");
  EXPECT_EQ(DriveListingPattern("APPS\\DOC"), "*");
  // Without a share name after the server there is nothing to list, so the answer is no pattern at
  // all.
  EXPECT_EQ(DriveListingPattern("\\\\srv\\"), std::nullopt);
  EXPECT_EQ(DriveListingPattern("\\\\srv"), std::nullopt);
}

TEST(PathCheckTextTest, DriveNumberOfADrivePath) {
  EXPECT_EQ(DriveNumberOf("C:\\APPS"), 2);
  EXPECT_EQ(DriveNumberOf("a:"), 0);
  EXPECT_EQ(DriveNumberOf("z:x"), 25);
  EXPECT_EQ(DriveNumberOf("1:\\"), std::nullopt);
  EXPECT_EQ(DriveNumberOf("\\\\srv\\pub"), std::nullopt);
  // The letter alone is not enough; the colon has to follow it.
  EXPECT_EQ(DriveNumberOf("C"), std::nullopt);
}

}  // namespace
}  // namespace setupinfo
