// Program Manager groups and items through the background form's DDE link.
#include "tests/installer/groups/groups_fixture.h"
#include "tests/support/recording_server.h"

namespace groups {
namespace {

using platform::LogActionState;
using testing_support::ProgramEnded;

TEST_F(GroupsTest, AnIconForAProgramThatIsNotThereIsAFailureForTheCaller) {
  CreateProgramGroup(setup_.session, state_, &holder_, group_, "QUILL.GRP");
  EXPECT_THROW(CreateProgramIcon(setup_.session, state_, &holder_, root_ / "MISSING.EXE", "", "M"),
               platform::SetupError);
  EXPECT_EQ(Log().actions.size(), 1u) << "nothing sent, nothing on record";
}

// Commas, parentheses and brackets travel inside the quotes; a double quote, which no quoted
// argument can hold, is an apostrophe there and on record.
TEST_F(GroupsTest, EveryNameTravelsQuotedSoThatNoneEndsItsCommand) {
  testing_support::RecordingServer server;
  const std::string group = "x)][DeleteGroup(\"Accessories";
  ProgManCreateGroup(setup_.session, state_, &holder_, group, "X.GRP");
  ProgManCreateItem(setup_.session, state_, &holder_, "C:\\Q\\QUILL.EXE ", "Quill, (first)] \"Q\"");
  std::vector<std::string> commands;
  for (const std::string& record : server.Records())
    if (record.rfind("REQUEST ", 0) != 0) commands.push_back(record);
  EXPECT_EQ(commands, (std::vector<std::string>{
                          "[CreateGroup(\"x)][DeleteGroup('Accessories\")]",
                          "[ShowGroup(\"x)][DeleteGroup('Accessories\", 1)]",
                          "[ReplaceItem(\"Quill, (first)] 'Q'\")]",
                          "[AddItem(\"C:\\Q\\QUILL.EXE \",\"Quill, (first)] 'Q'\",,,)]",
                      }));
  platform::InstallLogContents log = Log();
  ASSERT_EQ(log.actions.size(), 2u);
  EXPECT_EQ(log.actions[0].data, "\"x)][DeleteGroup('Accessories\"");
  EXPECT_EQ(log.actions[1].data, "\"x)][DeleteGroup('Accessories\", \"Quill, (first)] 'Q'\"");
}

// A command line is the program's own: it is not changed, and one with a double quote is sent
// nowhere and recorded nowhere.
TEST_F(GroupsTest, ACommandLineWithADoubleQuoteIsRefusedBeforeAnythingIsDone) {
  testing_support::RecordingServer server;
  state_.current_program_group = "Tarn Ridge";
  EXPECT_THROW(
      ProgManCreateItem(setup_.session, state_, &holder_, "\"C:\\Program Files\\Q.EXE\" ", "Q"),
      platform::SetupError);
  EXPECT_TRUE(server.Records().empty());
  EXPECT_TRUE(Log().actions.empty());
}

// Program Manager's refusals change nothing for the installation: the group is on record all
// the same, for the removal program to find out.
TEST_F(GroupsTest, ARefusingServerLeavesTheActionsOnRecord) {
  testing_support::RecordingServer server({"--mode", "refuse"});
  ProgManCreateGroup(setup_.session, state_, &holder_, group_, "X.GRP");
  ProgManCreateItem(setup_.session, state_, &holder_, "C:\\Q.EXE ", "Q");
  platform::InstallLogContents log = Log();
  ASSERT_EQ(log.actions.size(), 2u);
  for (const platform::LogAction& action : log.actions)
    EXPECT_EQ(action.state, LogActionState::kCommitted) << action.key;
}

}  // namespace
}  // namespace groups
