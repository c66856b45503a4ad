/*
 * Pins down how FillPlaceholders fills a message text: the pairs are applied one after another
 * over the whole text, names match in any letter case, and a name without a pair stays as it
 * stands.
 */
#include "installer/session/message_text.h"

#include <gtest/gtest.h>

namespace session {
namespace {

TEST(FillPlaceholdersTest, FillsEveryOccurrencePairByPair) {
  EXPECT_EQ(FillPlaceholders("|1 Setup", {{"|1", "Quillora"}}), "Quillora Setup");
  EXPECT_EQ(FillPlaceholders("|1 Setup", {}), "|1 Setup");
  EXPECT_EQ(FillPlaceholders("The protocol sequence |1 (|2) and |1",
                             {{"|1", "ncalrpc"}, {"|2", "Local"}}),
            "The protocol sequence ncalrpc (Local) and ncalrpc");
  EXPECT_EQ(FillPlaceholders("no placeholder", {{"|1", "x"}}), "no placeholder");
}

TEST(FillPlaceholdersTest, ALaterPairFillsWhatAnEarlierValueBroughtIn) {
  // After the first pair the text is "[a|2b]", so the second pair finds its name inside the value
  // just inserted.
  EXPECT_EQ(FillPlaceholders("[|1]", {{"|1", "a|2b"}, {"|2", "X"}}), "[aXb]");
}

TEST(FillPlaceholdersTest, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(FillPlaceholders("%A and %a", {{"%a", "x"}}), "x and x");
}

TEST(FillPlaceholdersTest, AValueHoldingItsOwnNameEnds) {
  // The inserted value contains the name again, so the search has to go on behind it; starting
  // over would not end.
  EXPECT_EQ(FillPlaceholders("|1 and |1", {{"|1", "<|1>"}}), "<|1> and <|1>");
  EXPECT_EQ(FillPlaceholders("|1", {{"|1", ""}}), "");
}

}  // namespace
}  // namespace session
