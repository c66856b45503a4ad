#include "installer/driver/sequence_text.h"

#include <gtest/gtest.h>

namespace driver {
namespace {

TEST(GroupFileNameTest, CutsAtTheFirstFullStop) {
  EXPECT_EQ(GroupFileName("APP.EXE"), "APP.GRP");
  EXPECT_EQ(GroupFileName("V1.0 Suite"), "V1.GRP");
  EXPECT_EQ(GroupFileName("Quillora Rirovoz"), "GRP");
  EXPECT_EQ(GroupFileName(""), "GRP");
}

TEST(SplitGroupListTest, NamesEndAtCarriageReturns) {
  EXPECT_EQ(SplitGroupList("Main\r\nAccessories\r\n     "),
            (std::vector<std::string>{"Main", "Accessories"}));
  EXPECT_EQ(SplitGroupList("\r\nTail"), (std::vector<std::string>{""}));
  // A buffer without a carriage return leaves the list empty, and so does a lone one at the end.
  EXPECT_TRUE(SplitGroupList(std::string(2048, ' ')).empty());
  EXPECT_EQ(SplitGroupList("Last\r"), (std::vector<std::string>{"Last"}));
}

}  // namespace
}  // namespace driver
