// The program group dialog: what it shows and what it hands back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/platform/forms.h"
#include "installer/platform/stand_in.h"
#include "tests/support/test_support.h"

namespace groups {
namespace {

using testing_support::ProgramEnded;

// Acts on the dialog each time it waits, with the next of the given acts.
class DialogUser : public forms::StandIn {
 public:
  explicit DialogUser(std::vector<std::function<void(forms::Form&)>> acts)
      : acts_(std::move(acts)), previous_(forms::CurrentStandIn()) {
    forms::SetStandIn(this);
  }
  ~DialogUser() override { forms::SetStandIn(previous_); }
  std::optional<int> AnswerFor(const forms::MessageBoxRequest&) override { return std::nullopt; }
  void Answered(const forms::MessageBoxRequest&, int) override {}
  bool ActOn(forms::Form& form) override {
    EXPECT_EQ(form.name(), "frmProgramGroup");
    if (next_ >= acts_.size()) throw std::logic_error("the dialog waited once too often");
    acts_[next_++](form);
    return true;
  }
  void Pressed(forms::Form&, const std::string&) override {}

 private:
  std::vector<std::function<void(forms::Form&)>> acts_;
  std::size_t next_ = 0;
  forms::StandIn* previous_;
};

class ProgramGroupFormTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz"); }
  ::Setup setup_;
  std::string name_ = "Tarn Ridge";
};

TEST_F(ProgramGroupFormTest, ShowsTheGroupsSortedAndTheProposedName) {
  std::vector<std::string> shown;
  DialogUser user({[&](forms::Form& form) {
    EXPECT_EQ(form.caption(), "Quillora Rirovoz");
    EXPECT_EQ(form.ControlValue("TxtGroupName"), "Tarn Ridge");
    forms::Control& list = form.control("GroupList");
    for (int i = 0; i < list.ItemCount(); ++i) shown.push_back(list.Item(i));
    // Centred on the screen.
    EXPECT_NEAR(form.left(), (forms::ScreenWidthTwips() - form.width()) / 2, 15);
    EXPECT_NEAR(form.top(), (forms::ScreenHeightTwips() - form.height()) / 2, 15);
    form.Press("cmdContinue");
  }});
  ShowProgramGroupDialog(setup_.session, name_, {"StartUp", "Accessories", "Main"});
  EXPECT_EQ(shown, (std::vector<std::string>{"Accessories", "Main", "StartUp"}));
  EXPECT_EQ(name_, "Tarn Ridge");
}

// A single click chooses an entry and changes nothing; a double click copies it.
TEST_F(ProgramGroupFormTest, OnlyADoubleClickCopiesTheChosenGroup) {
  DialogUser user({[&](forms::Form& form) {
    form.SetControlValue("GroupList", "Main");
    EXPECT_EQ(form.ControlValue("TxtGroupName"), "Tarn Ridge");
    form.control("GroupList").on_dbl_click();
    EXPECT_EQ(form.ControlValue("TxtGroupName"), "Main");
    form.Press("cmdContinue");
  }});
  ShowProgramGroupDialog(setup_.session, name_, {"Accessories", "Main"});
  EXPECT_EQ(name_, "Main");
}

TEST_F(ProgramGroupFormTest, ContinueHandsOnWhatIsTypedEvenEmpty) {
  for (const std::string typed : {"x)][DeleteGroup(Accessories", ""}) {
    DialogUser user({[&](forms::Form& form) {
      form.SetControlValue("TxtGroupName", typed);
      form.Press("cmdContinue");
    }});
    ShowProgramGroupDialog(setup_.session, name_, {});
    EXPECT_EQ(name_, typed);
  }
}

// Exit is the user's own exit: asked first; declined, the dialog stays for another choice.
TEST_F(ProgramGroupFormTest, ExitAsksAndADeclinedExitKeepsTheDialog) {
  testing_support::ProgramEndCatcher end;
  testing_support::ScriptedMessageBoxes boxes({IDNO});
  DialogUser declined({[](forms::Form& form) { form.Press("cmdExit"); },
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
