// The texts of a Program Manager conversation: the commands sent, and the answers read.
#include "installer/platform/progman_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::GroupContentsHoldItem;
using platform::GroupItemLines;
using platform::GroupListHolds;
using platform::GroupNamesOf;

// Commas, parentheses and brackets stay inside the quotes; a name that cannot travel in
// quotes (a double quote, a NUL) gives no command at all.
TEST(ProgManCommandsTest, ArgumentsTravelQuotedOrNotAtAll) {
  const std::string awkward = "Q (1), [x]";
  const std::string nul("A\0B", 3);
  struct Case {
    std::optional<std::string> command;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {platform::CreateGroupCommand(awkward), "[CreateGroup(\"Q (1), [x]\")]"},
      {platform::ShowGroupCommand(awkward), "[ShowGroup(\"Q (1), [x]\", 1)]"},
      {platform::ReplaceItemCommand("Read, me"), "[ReplaceItem(\"Read, me\")]"},
      {platform::AddItemCommand("C:\\Q\\Q.EXE ", "Read, me)"),
       "[AddItem(\"C:\\Q\\Q.EXE \",\"Read, me)\",,,)]"},
      {platform::DeleteItemCommand("Read, me"), "[DeleteItem(\"Read, me\")]"},
      {platform::DeleteGroupCommand(awkward), "[DeleteGroup(\"Q (1), [x]\")]"},
      {platform::DeleteGroupCommand(""), "[DeleteGroup(\"\")]"},
      {platform::CreateGroupCommand("Q \"R\""), std::nullopt},
      {platform::DeleteItemCommand(nul), std::nullopt},
      {platform::AddItemCommand("C:\\Q.EXE", "\"R\""), std::nullopt},
      {platform::AddItemCommand("C:\\Q.EXE \"a b\"", "R"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.command, c.expected) << c.expected.value_or("(none)");
}

TEST(ProgManCommandsTest, AGroupListNamesEachGroupOfItsLines) {
  const std::string answer = "Administrative Tools\r\nQ (1), [x]\r\n\r\nStartUp\nLast";
  EXPECT_EQ(GroupNamesOf(answer),
            (std::vector<std::string>{"Administrative Tools", "Q (1), [x]", "StartUp", "Last"}));
  EXPECT_TRUE(GroupListHolds(answer, "q (1), [X]"));
  EXPECT_TRUE(GroupListHolds(answer, "Last"));
  EXPECT_FALSE(GroupListHolds(answer, "Q (1)"));
  EXPECT_FALSE(GroupListHolds(answer, "Tools"));
  EXPECT_FALSE(GroupListHolds("", "Q"));
}

// The first line is the group's own; each other line is an item, its texts quoted.
TEST(ProgManCommandsTest, AGroupsContentsNameItsItemsAfterItsOwnLine) {
  const std::string contents =
      "\"Quill\",C:\\WINNT\\QUILL.GRP,2,0,0,400,300,0,0\r\n"
      "\"Read, me\",\"NOTEPAD.EXE C:\\Q\\README.TXT\",C:\\Q,,0,0,0,0,0\r\n"
      "\"Quillora (1)\",\"C:\\Q\\QUILL.EXE\",C:\\Q,,80,0,0,0,0\r\n";
  EXPECT_EQ(GroupItemLines(contents).size(), 2u);
  EXPECT_TRUE(GroupContentsHoldItem(contents, "read, ME"));
  EXPECT_TRUE(GroupContentsHoldItem(contents, "Quillora (1)"));
  EXPECT_FALSE(GroupContentsHoldItem(contents, "Quill")) << "the group is no item of its own";
  EXPECT_FALSE(GroupContentsHoldItem(contents, "Read"));
  const std::string empty = "\"Quill\",C:\\WINNT\\QUILL.GRP,0,0,0,400,300,0,0\r\n";
  EXPECT_TRUE(GroupItemLines(empty).empty());
  EXPECT_FALSE(GroupContentsHoldItem(empty, "Quill"));
}

}  // namespace
