// The installer runs on Windows NT 3.51 and 4.0 and stops on anything else once the
// background is up. The same test runs under each Windows version the test bed offers.

#include <cstdlib>
#include <string>

#include "tests/installer/driver/main_sequence_fixture.h"

namespace driver {
namespace {

TEST_F(MainSequenceTest, RunsOnlyOnWindowsNT) {
  WriteSetupList(kGoodSetupList);
  testing_support::ScriptedMessageBoxes boxes;
  UINT exit_code = Run();
  std::string version = std::getenv("WINTEST_WINVER") ? std::getenv("WINTEST_WINVER") : "nt40";
  if (version == "win95") {
    EXPECT_EQ(exit_code, 5u);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text, "This software runs only under Windows NT 3.51 or later");
    EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz");
  } else {
    EXPECT_EQ(exit_code, 6u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Quillora Rirovoz Setup was completed successfully.");
  }
}

}  // namespace
}  // namespace driver
