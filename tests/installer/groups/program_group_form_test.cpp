// The program group dialog: what it shows and what it hands back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/platform/forms.h"
#include "tests/support/test_support.h"

namespace groups {
namespace {

using testing_support::ProgramEnded;

// Drives the program group dialog as a user would. Each test registers its acts for
// "frmProgramGroup" first and only then calls ShowProgramGroupDialog, which runs them against the
// live form and returns once the dialog is left. name_ goes in as the proposed group name and
// comes back as the user's choice, so the checks after the call look at it, while the checks on
// the controls have to sit inside the acts.
class ProgramGroupFormTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz"); }
  ::Setup setup_;
  std::string name_ = "Tarn Ridge";
};

TEST_F(ProgramGroupFormTest, ShowsTheGroupsSortedAndTheProposedName) {
  std::vector<std::string> shown;
  testing_support::DialogActs user(
      "frmProgramGroup", {[&](forms::Form& form) {
        EXPECT_EQ(form.caption(), "Quillora Rirovoz");
        EXPECT_EQ(form.ControlValue("TxtGroupName"), "Tarn Ridge");
        forms::Control& list = form.control("GroupList");
        // Copied out here because the form is at hand only during the act; the comparison follows
        // once the dialog has closed.
        for (int i = 0; i < list.ItemCount(); ++i) shown.push_back(list.Item(i));
        // Centred on the screen.
        EXPECT_NEAR(form.left(), (forms::ScreenWidthTwips() - form.width()) / 2, 15);
        // Positions are in twips, 1440 to the inch, so 15 is one pixel at 96 dpi (1440 / 96) and
        // leaves room for rounding to whole pixels.
        EXPECT_NEAR(form.top(), (forms::ScreenHeightTwips() - form.height()) / 2, 15);
        form.Press("cmdContinue");
      }});
  ShowProgramGroupDialog(setup_.session, name_, {"StartUp", "Accessories", "Main"});
  EXPECT_EQ(shown, (std::vector<std::string>{"Accessories", "Main", "StartUp"}));
  EXPECT_EQ(name_, "Tarn Ridge");
}

// A single click chooses an entry and changes nothing; a double click copies it.
TEST_F(ProgramGroupFormTest, OnlyADoubleClickCopiesTheChosenGroup) {
  testing_support::DialogActs user("frmProgramGroup", {[&](forms::Form& form) {
                                     form.SetControlValue("GroupList", "Main");
                                     EXPECT_EQ(form.ControlValue("TxtGroupName"), "Tarn Ridge");
                                     // The handler is called directly, since setting the list's
                                     // value stands for the single click only.
                                     form.control("GroupList").on_dbl_click();
                                     EXPECT_EQ(form.ControlValue("TxtGroupName"), "Main");
                                     form.Press("cmdContinue");
                                   }});
  ShowProgramGroupDialog(setup_.session, name_, {"Accessories", "Main"});
  EXPECT_EQ(name_, "Main");
}

TEST_F(ProgramGroupFormTest, ContinueHandsOnWhatIsTypedEvenEmpty) {
  // name_ is not reset between the passes: the second starts with the first one's text as its
  // proposal, so an empty result shows that an empty box replaces an earlier name.
  for (const std::string typed : {"x)][DeleteGroup(Accessories", ""}) {
    testing_support::DialogActs user("frmProgramGroup", {[&](forms::Form& form) {
                                       form.SetControlValue("TxtGroupName", typed);
                                       form.Press("cmdContinue");
                                     }});
    ShowProgramGroupDialog(setup_.session, name_, {});
    EXPECT_EQ(name_, typed);
  }
}

// Exit is the user's own exit: asked first; declined, the dialog stays for another choice.
TEST_F(ProgramGroupFormTest, ExitAsksAndADeclinedExitKeepsTheDialog) {
  // Should the declined exit end the program all the same, this turns the end into a ProgramEnded
  // exception, which fails the test.
  testing_support::ProgramEndCatcher end;
  testing_support::ScriptedMessageBoxes boxes({IDNO});
  // The second act gets its turn only if the dialog is still up after IDNO; "Mine" in name_ at the
  // end proves that it ran.
  testing_support::DialogActs declined("frmProgramGroup",
                                       {[](forms::Form& form) { form.Press("cmdExit"); },
                                        [](forms::Form& form) {
                                          form.SetControlValue("TxtGroupName", "Mine");
                                          form.Press("cmdContinue");
                                        }});
  ShowProgramGroupDialog(setup_.session, name_, {});
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to Exit?");
  EXPECT_EQ(name_, "Mine");
}

}  // namespace
}  // namespace groups
