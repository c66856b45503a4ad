// The welcome dialog on real windows: its layout for short and long titles, and the ways a
// person leaves it (Enter, Esc, the close button), with the exit question answered both ways.

#include "installer/messages/welcome_form.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/messages/dialogs.h"
#include "installer/session/messages.h"
#include "tests/support/test_support.h"

namespace messages {
namespace {

constexpr int kDesignInteriorWidth = 6435;

class WelcomeFormTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz"); }
  ::Setup setup_;
};

TEST_F(WelcomeFormTest, LaysOutForShortAndLongTitles) {
  for (std::string title : {"Quillora", "Quillora Rirovoz Professional Tarn Ridge Edition for "
                                        "Workgroups, Large Networks and Every Branch Office"}) {
    SCOPED_TRACE(title);
    testing_support::SetStartUpTexts(setup_, title);
    WelcomeForm welcome(setup_.session);
    welcome.Load();
    EXPECT_EQ(welcome.caption(), setup_.session.setup_title);
    EXPECT_EQ(welcome.control("lblWelcome").text(),
              "Welcome to the " + title + " installation program.");
    EXPECT_EQ(welcome.control("cmdExit").text(), "E&xit Setup");

    double inner = welcome.drawing().ScaleWidth();
    double title_and_buttons = welcome.drawing().TextWidth(welcome.caption()) + 2 * 1440;
    if (title.size() < 20) {
      EXPECT_NEAR(inner, kDesignInteriorWidth, 15);  // never narrower than designed
    } else {
      EXPECT_GT(inner, kDesignInteriorWidth);
      EXPECT_NEAR(welcome.width(), title_and_buttons, 15);
    }
    // The rectangle and the pair of buttons are centred, the buttons half a button apart.
    const forms::Control& frame = welcome.control("shpWelcome");
    const forms::Control& ok = welcome.control("cmdOK");
    const forms::Control& exit = welcome.control("cmdExit");
    EXPECT_NEAR(frame.left(), inner - frame.left() - frame.width(), 15);
    EXPECT_NEAR(ok.left(), inner - exit.left() - exit.width(), 15);
    EXPECT_NEAR(exit.left() - ok.left(), 1.5 * ok.width(), 1);
    // Every control lies within the window.
    for (const char* name : {"shpWelcome", "lblWelcome", "lblRunning", "cmdOK", "cmdExit"}) {
      const forms::Control& c = welcome.control(name);
      EXPECT_LE(c.left() + c.width(), inner) << name;
      EXPECT_LE(c.top() + c.height(), welcome.drawing().ScaleHeight()) << name;
    }
  }
}

// A person at the dialog: posts the keys and window commands in turn once it is shown, and
// then leaves the dialog to its message loop.
class Person : public forms::StandIn {
 public:
  struct Act {
    UINT message;
    WPARAM wparam;
  };
  explicit Person(std::vector<Act> acts) : acts_(std::move(acts)) { forms::SetStandIn(this); }
  ~Person() override { forms::SetStandIn(nullptr); }

  std::optional<int> AnswerFor(const forms::MessageBoxRequest&) override { return std::nullopt; }
  void Answered(const forms::MessageBoxRequest&, int) override {}
  bool ActOn(forms::Form& form) override {
    for (const Act& act : acts_) {
      HWND target = act.message == WM_SYSCOMMAND ? form.window() : GetFocus();
      PostMessageA(target ? target : form.window(), act.message, act.wparam, 0);
    }
    return false;
  }
  void Pressed(forms::Form&, const std::string&) override {}

 private:
  std::vector<Act> acts_;
};

TEST_F(WelcomeFormTest, EnterGoesOnAndEveryOtherWayOutAsksFirst) {
  const Person::Act enter{WM_KEYDOWN, VK_RETURN};
  const Person::Act escape{WM_KEYDOWN, VK_ESCAPE};
  const Person::Act close{WM_SYSCOMMAND, SC_CLOSE};
  struct Case {
    const char* name;
    std::vector<Person::Act> acts;
    std::deque<int> answers;  // to "Are you sure you want to Exit?"
    int questions;
    bool ends_with_user_quit;
  } cases[] = {
      {"enter", {enter}, {}, 0, false},
      {"escape declined", {escape, enter}, {IDNO}, 1, false},
      {"close declined", {close, enter}, {IDNO}, 1, false},
      {"escape confirmed", {escape}, {IDYES}, 1, true},
      {"close confirmed", {close}, {IDYES}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::Setup setup;
    testing_support::SetStartUpTexts(setup, "Quillora Rirovoz");
    testing_support::ScriptedMessageBoxes boxes(c.answers);
    Person person(c.acts);
    std::optional<UINT> exit_code =
        testing_support::ExitCodeOf([&] { ShowWelcome(setup.session); });
    EXPECT_EQ(exit_code, c.ends_with_user_quit ? std::optional<UINT>(3) : std::nullopt);
    int questions = 0;
    for (const testing_support::ShownMessageBox& box : boxes.shown())
      questions += box.text == session::LoadMessage(411);
    EXPECT_EQ(questions, c.questions);
  }
}

}  // namespace
}  // namespace messages
