#include "installer/launch/command_line.h"

#include <gtest/gtest.h>

namespace launch {
namespace {

struct TokenCase {
  std::string line;
  std::optional<std::string> token;
  std::string rest;
};

class NextCommandLineTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextCommandLineTokenTest, TakesOneTokenOffTheFront) {
  std::string line = GetParam().line;
  EXPECT_EQ(NextCommandLineToken(line), GetParam().token);
  EXPECT_EQ(line, GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextCommandLineTokenTest,
    ::testing::Values(
        TokenCase{"  A:\\ C:\\TEMP\\LOG.TMP  ", "A:\\", "C:\\TEMP\\LOG.TMP"},
        // A dash, a slash or a quote ends a bare token and stays at the start of the rest.
        TokenCase{"C:\\SETUP-1\\ X Y", "C:\\SETUP", "-1\\ X Y"},
        TokenCase{"C:\\A/B", "C:\\A", "/B"},
        TokenCase{"ABC\"D E\"", "ABC", "\"D E\""},
        // Quotes keep blanks, dashes and slashes; the blanks at a quoted token's ends go.
        TokenCase{"\"C:\\Program Files\\App-1/\" next", "C:\\Program Files\\App-1/", "next"},
        TokenCase{"\"  padded  \"", "padded", ""},
        // The error flag: an unclosed quote leaves the line trimmed, an empty token.
        TokenCase{" \"C:\\open ", std::nullopt, "\"C:\\open"},
        TokenCase{"\"\" rest", std::nullopt, " rest"},
        TokenCase{"-x", std::nullopt, "-x"},
        TokenCase{"   ", std::nullopt, ""}));

TEST(SplitCommandLineTest, ThreePlainTokens) {
  auto values = SplitCommandLine("A:\\ C:\\TEMP\\LOG.TMP C:\\WINDOWS\\REMOVE.EXE");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->source_directory, "A:\\");
  EXPECT_EQ(values->temporary_log_path, "C:\\TEMP\\LOG.TMP");
  EXPECT_EQ(values->removal_program_path, "C:\\WINDOWS\\REMOVE.EXE");
  EXPECT_EQ(values->rest, "");
}

TEST(SplitCommandLineTest, KeepsWhatFollowsTheThirdTokenForTheCaller) {
  auto values = SplitCommandLine("\"C:\\My Setup\\\" \"C:\\TEMP\\A B.LOG\" R.EXE  FOUR ");
  ASSERT_TRUE(values);
  EXPECT_EQ(values->source_directory, "C:\\My Setup\\");
  EXPECT_EQ(values->temporary_log_path, "C:\\TEMP\\A B.LOG");
  EXPECT_EQ(values->removal_program_path, "R.EXE");
  EXPECT_EQ(values->rest, "FOUR");
}

TEST(SplitCommandLineTest, UnusableLines) {
  for (const char* line : {"", "A B", "C:\\SETUP-1\\ L R", "A \"\" C", "A B \"C"})
    EXPECT_FALSE(SplitCommandLine(line)) << line;
}

}  // namespace
}  // namespace launch
