/*
 * Checks how the removal program's command line is put together from its path, the log, an error
 * level and a process id, how an exit code becomes that level, and when a path is quoted.
 */
#include "installer/installlog/removal_command.h"

#include <gtest/gtest.h>

#include "installer/text/quote_path.h"

namespace installlog {
namespace {

TEST(RemovalCommandLineTest, QuotesTheProgramButNotTheLog) {
  EXPECT_EQ(BuildRemovalCommandLine("C:\\Program Files\\R\\REMOVE.EXE", "C:\\My Apps\\UNINST.LOG",
                                    kRemovalForLater, std::nullopt),
            "\"C:\\Program Files\\R\\REMOVE.EXE\" -n C:\\My Apps\\UNINST.LOG ");
  // 4294967295 is the largest 32-bit id and must not come out as -1.
  EXPECT_EQ(BuildRemovalCommandLine("C:\\WINNT\\REMOVE.EXE", "C:\\TEMP\\ST.LOG", 3, 4294967295u),
            "C:\\WINNT\\REMOVE.EXE -n C:\\TEMP\\ST.LOG -e 3 -f -w 4294967295");
  // Level 0 drops -e and -f but keeps the blank after the log, hence two blanks before -w.
  EXPECT_EQ(BuildRemovalCommandLine("R.EXE", "L", 0, 12u), "R.EXE -n L  -w 12");
}

TEST(RemovalErrorLevelTest, FollowsTheExitCode) {
  EXPECT_EQ(RemovalErrorLevel(5), 1);
  EXPECT_EQ(RemovalErrorLevel(4), 2);
  EXPECT_EQ(RemovalErrorLevel(3), 3);
  EXPECT_EQ(RemovalErrorLevel(7), 3);
  // Codes without a level of their own get 1.
  EXPECT_EQ(RemovalErrorLevel(0), 1);
  EXPECT_EQ(RemovalErrorLevel(6), 1);
}

TEST(QuotePathIfNeededTest, QuotesBlanksAndCommas) {
  EXPECT_EQ(text::QuotePathIfNeeded("C:\\A B\\X.EXE"), "\"C:\\A B\\X.EXE\"");
  EXPECT_EQ(text::QuotePathIfNeeded("C:\\A,B\\X.EXE"), "\"C:\\A,B\\X.EXE\"");
  EXPECT_EQ(text::QuotePathIfNeeded("C:\\AB\\X.EXE"), "C:\\AB\\X.EXE");
  EXPECT_EQ(text::QuotePathIfNeeded(""), "");
}

}  // namespace
}  // namespace installlog
