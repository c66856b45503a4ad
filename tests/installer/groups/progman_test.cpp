// Program Manager groups and items through the background form's DDE link.
#include "tests/installer/groups/groups_fixture.h"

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

}  // namespace
}  // namespace groups
