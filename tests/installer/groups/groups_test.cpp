// A group and an icon under either shell, as CreateProgramGroup and CreateProgramIcon choose.
#include "tests/installer/groups/groups_fixture.h"

namespace groups {
namespace {

using platform::LogActionState;
using testing_support::ProgramEnded;

TEST_F(GroupsTest, AGroupAndAnIconEndUpInTheStartMenuAndOnRecord) {
  const std::string target = root_ / "QUILL.EXE";
  testing_support::WriteFileBytes(target, "MZ");
  // A double quote in a name the setup file gives becomes an apostrophe, there and on record.
  CreateProgramGroup(setup_.session, state_, &holder_, group_ + " \"A\"", "QUILL.GRP");
  CreateProgramIcon(setup_.session, state_, &holder_, target, "", "Quill \"B\"");
  const std::string made = group_ + " 'A'";
  const std::string folder = programs_ + "\\" + made;
  EXPECT_EQ(state_.current_program_group, made);
  EXPECT_TRUE(Exists(folder)) << folder;
  EXPECT_TRUE(Exists(folder + "\\Quill 'B'.lnk"));

  platform::InstallLogContents log = Log();
  ASSERT_EQ(log.actions.size(), 2u);
  const char* group_key = IsNt351() ? session::kProgManGroup : session::kShellFolder;
  const char* icon_key = IsNt351() ? session::kProgManItem : session::kShellLink;
  EXPECT_EQ(log.actions[0].key, group_key);
  EXPECT_EQ(log.actions[0].data, "\"" + made + "\"");
  EXPECT_EQ(log.actions[1].key, icon_key);
  EXPECT_EQ(log.actions[1].data, "\"" + made + "\", \"Quill 'B'\"");
  for (const platform::LogAction& action : log.actions)
    EXPECT_EQ(action.state, LogActionState::kCommitted) << action.key;
}

}  // namespace
}  // namespace groups
