/*
 * Compares the returned plans, group lists and link paths with exact expected values. A table of
 * command numbers and texts feeds one parameterized test, which checks both the chosen exchange
 * and the finished command string. The remaining tests take the edges of the other functions:
 * which commands read a text, where a group list is cut, and the longest link path that is still
 * given. Each test builds its own input, so their order does not matter.
 */
#include "helperlib/progman_commands.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "helperlib/desktop_link_path.h"

namespace helperlib {
namespace {

struct PlanCase {
  const char* name;
  std::int32_t command;
  // Holds the caller's raw text. An item's path and title are joined by quote, comma, quote, and
  // the outermost quotes are left out because the plan adds them.
  const char* text;
  ProgManExchange exchange;
  // Empty for every exchange other than kExecute, and compared even then, so a refused text must
  // not leave a half-built command in the plan.
  const char* execute_command;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlanCase; without it a failing case is printed as raw bytes.
void PrintTo(const PlanCase& c, std::ostream* out) {
  *out << "command " << c.command << " with " << c.text;
}

class PlanProgManCallTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanProgManCallTest, SendsTheTextInsideItsQuotesOrRefusesIt) {
  const PlanCase& c = GetParam();
  ProgManPlan plan = PlanProgManCall(c.command, c.text);
  EXPECT_EQ(plan.exchange, c.exchange);
  EXPECT_EQ(plan.execute_command, c.execute_command);
}

constexpr auto kExecute = ProgManExchange::kExecute;
constexpr auto kRefuse = ProgManExchange::kRefuseQuote;

// Separators are matched from the left without overlap. In SeparatorsOverlapping the first match
// takes three of the five characters and leaves a comma and a quote, so the text is refused;
// ItemOfEmptyParameters splits evenly into two separators around three empty parameters. The case
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanProgManCallTest,
    ::testing::Values(
        PlanCase{"CommonGroup", 3, "Tarn Ridge", kExecute, "[CreateGroup(\"Tarn Ridge\",1)]"},
        PlanCase{"PersonalGroup", 4, "Tarn Ridge", kExecute, "[CreateGroup(\"Tarn Ridge\",0)]"},
        // Brackets, parentheses and commas travel inside the quotes.
        PlanCase{"GroupWithSyntax", 3, "Tools (1), [old]", kExecute,
                 "[CreateGroup(\"Tools (1), [old]\",1)]"},
        PlanCase{"EmptyGroup", 4, "", kExecute, "[CreateGroup(\"\",0)]"},
        PlanCase{"EmptyItem", 5, "", kExecute, "[AddItem(\"\")]"},
        PlanCase{"ItemPathAndTitle", 5, "C:\\A\\B.EXE\",\"Title", kExecute,
                 "[AddItem(\"C:\\A\\B.EXE\",\"Title\")]"},
        PlanCase{"ItemWithSyntax", 5, "C:\\A)]\",\"T[1],(2)", kExecute,
                 "[AddItem(\"C:\\A)]\",\"T[1],(2)\")]"},
        PlanCase{"ItemOfEmptyParameters", 5, "\",\"\",\"", kExecute, "[AddItem(\"\",\"\",\"\")]"},
        // A quote that would close an argument early and start a command of its own.
        PlanCase{"GroupThatAddsACommand", 3, "x\")][DeleteGroup(\"Accessories", kRefuse, ""},
        PlanCase{"PersonalGroupWithQuote", 4, "a\"b", kRefuse, ""},
        PlanCase{"GroupOfTheSeparator", 3, "\",\"", kRefuse, ""},
        PlanCase{"ItemWithQuote", 5, "a\"b", kRefuse, ""},
        PlanCase{"TitleWithQuote", 5, "C:\\A.EXE\",\"Ti\"tle", kRefuse, ""},
        PlanCase{"QuoteBeforeSeparator", 5, "\"\",\"", kRefuse, ""},
        PlanCase{"SeparatorsOverlapping", 5, "\",\",\"", kRefuse, ""},
        PlanCase{"ItemThatAddsACommand", 5, "C:\\A.EXE\")][DeleteGroup(\"Main", kRefuse, ""},
        // Command 2 reads no text; other commands start nothing.
        PlanCase{"ListGroups", 2, "\"", ProgManExchange::kRequestGroups, ""},
        PlanCase{"CommandOne", 1, "x", ProgManExchange::kNone, ""},
        PlanCase{"CommandSix", 6, "x", ProgManExchange::kNone, ""},
        PlanCase{"CommandZero", 0, "", ProgManExchange::kNone, ""},
        PlanCase{"NegativeCommand", -3, "x", ProgManExchange::kNone, ""}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

TEST(ProgManCommandReadsTextTest, OnlyTheExecutesReadTheirText) {
  for (std::int32_t command : {-1, 0, 1, 2, 6, 1025})
    EXPECT_FALSE(ProgManCommandReadsText(command));
  for (std::int32_t command : {3, 4, 5}) EXPECT_TRUE(ProgManCommandReadsText(command));
}

TEST(GroupListForBufferTest, TakesTheTextUpToItsZeroAndAtMost2047Characters) {
  EXPECT_EQ(GroupListForBuffer("Accessories\r\nMain\r\n"), "Accessories\r\nMain\r\n");
  // The explicit length of 14 carries the bytes behind the embedded zero into the string; without
  // it the constructor would stop there and nothing would be left to cut.
  EXPECT_EQ(GroupListForBuffer(std::string("Main\r\n\0Stale\r\n", 14)), "Main\r\n");
  EXPECT_EQ(GroupListForBuffer(""), "");
  const std::string exact(2047, 'g');
  EXPECT_EQ(GroupListForBuffer(exact), exact);
  EXPECT_EQ(GroupListForBuffer(exact + "hij"), exact);
}

TEST(DesktopLinkPathTest, PutsTheLinkInTheFolder) {
  EXPECT_EQ(DesktopLinkPath("C:\\WINNT\\Profiles\\All Users\\Desktop", "Tarn Ridge"),
            "C:\\WINNT\\Profiles\\All Users\\Desktop\\Tarn Ridge.lnk");
  // A folder that already ends in a backslash, such as a drive root, gets no second one.
  EXPECT_EQ(DesktopLinkPath("D:\\", "A"), "D:\\A.lnk");
  // Taken as given, even where no file name could hold it.
  EXPECT_EQ(DesktopLinkPath("C:\\Desktop", "a/b:c"), "C:\\Desktop\\a/b:c.lnk");
}

TEST(DesktopLinkPathTest, RefusesAPathThatWouldNotFitIn260Characters) {
  const std::string folder = "C:\\WINNT\\Profiles\\All Users\\Desktop";
  // The folder has 35 characters, so the name gets 259 - 35 - 1 - 4 = 219, after the backslash and
  // ".lnk"; the 260th place is for the terminating zero.
  const std::string longest_name(259 - folder.size() - 1 - 4, 'n');
  EXPECT_EQ(DesktopLinkPath(folder, longest_name)->size(), 259u);
  EXPECT_EQ(DesktopLinkPath(folder, longest_name + "n"), std::nullopt);
}

}  // namespace
}  // namespace helperlib
