// The disk-space dialog on real windows: a row per drive of the drive table, the window as
// high as its rows make it, and the ways a person leaves it (its buttons, Enter, Esc, the
// close button), with the exit question answered both ways.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/diskspace/disk_space.h"
#include "installer/diskspace/disk_space_rows.h"
#include "installer/diskspace/drive_table.h"
#include "installer/driver/setup.h"
#include "installer/messages/dialog_helpers.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/session/messages.h"
#include "tests/support/test_support.h"

namespace diskspace {
namespace {

// A twip is 1/1440 inch, so a pixel at 96 dpi is 1440 / 96 = 15 twips. Besides the unit, this is
// the tolerance of the position checks, because windows stand on whole pixels and a place in twips
// may come back up to a pixel off.
constexpr double kTwipsPerPixel = 15;  // Wine's 96 dpi
// The product 345.6 is rounded before it is multiplied, so row 3 lies at 1308 + 2 x 346 = 2000.
constexpr int kRowStep = 346;          // the row template's 216 twips x 1.6
constexpr int kFirstRowTop = 1308;
constexpr int kExitQuestion = 411;

// Drives as a run may meet them: C: short of a little, D: full, E: short by 511 bytes.
DiskSpaceState Drives(std::size_t count) {
  // The figures stand in the order free space, space needed, allocation unit. There are three
  // drives, so count may be at most 3.
  const struct {
    char letter;
    DriveEntry figures;
  } drives[] = {
      {'C', {1600, 5242880, 4096}}, {'D', {0, 4096, 512}}, {'E', {1000000, 1000511, 4096}}};
  DiskSpaceState state;
  for (std::size_t i = 0; i < count; ++i) {
    AddDriveEntry(state, drives[i].letter, drives[i].figures.free_space,
                  drives[i].figures.allocation_unit);
    // AddDriveEntry takes no need, so it is set afterwards. Index i is the entry just added,
    // because the state starts empty and the letters differ.
    state.drives[i].space_needed = drives[i].figures.space_needed;
  }
  return state;
}

class DiskSpaceFormTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz"); }

  // Shows the dialog over the drives, carrying out the acts each time it waits.
  void Show(const DiskSpaceState& disk, std::vector<std::function<void(forms::Form&)>> acts) {
    // The acts must be in place before the dialog opens, and person must outlive the call, which
    // returns when the dialog is left. The last act therefore has to be one that leaves it.
    testing_support::DialogActs person("frmDskSpace", std::move(acts));
    ShowDiskSpaceDialog(setup_.session, disk);
  }

  ::Setup setup_;
};

// Measures in twips, copied out of the form while it is open so that two runs can be compared
// afterwards.
struct Seen {
  double height = 0;
  double buttons_top = 0;
};

// The dialog is shown once with one drive and once with three. Each run checks its own rows, and
// the two together show that two more drives add two row steps, 692 twips, to the window and to
// the place of the buttons.
TEST_F(DiskSpaceFormTest, ARowPerDriveAndTheWindowGrowsByARowStepPerDrive) {
  std::vector<Seen> seen;
  for (std::size_t count : {1u, 3u}) {
    SCOPED_TRACE(count);
    DiskSpaceState disk = Drives(count);
    Show(disk, {[&](forms::Form& form) {
           EXPECT_EQ(form.caption(), "Quillora Rirovoz Setup");
           EXPECT_EQ(form.control("lblNoSpace").text(),
                     "There is not enough free disk space on one or more drives.");
           EXPECT_EQ(form.control("lblReqH").text(), "Space Required");
           EXPECT_EQ(form.control("cmdChgDrv").text(), "&Change Drive");
           EXPECT_EQ(form.control("cmdInstall").text(), "&Install Now");
           EXPECT_EQ(form.control("cmdExit").text(), "E&xit Setup");
           // Rows count from 1, both in DiskSpaceRowOf and in the label arrays. Element 0 of each
           // array is the hidden template, whose left edge the rows share.
           for (std::size_t row = 1; row <= count; ++row) {
             SCOPED_TRACE(row);
             DiskSpaceRow expected = DiskSpaceRowOf(disk, row);
             const std::vector<std::pair<std::string, std::string>> labels = {
                 {"lblDisk", expected.drive},
                 {"lblReq", expected.required},
                 {"lblAvail", expected.available},
                 {"lblNeed", expected.needed}};
             for (const auto& [array, text] : labels) {
               const forms::Control& label = form.control(array + "(" + std::to_string(row) + ")");
               EXPECT_EQ(label.text(), text) << array;
               EXPECT_TRUE(IsWindowVisible(label.window())) << array;
               EXPECT_EQ(GetWindowLongA(label.window(), GWL_STYLE) & WS_BORDER, 0) << array;
               EXPECT_NEAR(label.top(), kFirstRowTop + (row - 1) * kRowStep, kTwipsPerPixel);
               EXPECT_NEAR(label.left(), form.control(array + "(0)").left(), 1);
             }
           }
           // Row 1 is C: in both runs, with 1600 bytes free: 1600 / 1024 = 1.56, shown as 2 K.
           EXPECT_EQ(form.control("lblAvail(1)").text(), "2 K");
           EXPECT_FALSE(form.control("lblDisk(0)").visible());
           // Asking for an element that was not made throws, which proves that there is no row
           // beyond the last drive.
           EXPECT_THROW(form.control("lblDisk(" + std::to_string(count + 1) + ")"),
                        platform::SetupError);
           EXPECT_NEAR(form.control("shpSpace").height(), count * kRowStep, kTwipsPerPixel);
           const forms::Control& change_drive = form.control("cmdChgDrv");
           for (const char* button : {"cmdInstall", "cmdExit"})
             EXPECT_DOUBLE_EQ(form.control(button).top(), change_drive.top()) << button;
           // The buttons lie within the window, below the rows.
           EXPECT_GT(change_drive.top(),
                     form.control("shpSpace").top() + form.control("shpSpace").height());
           EXPECT_LT(change_drive.top() + change_drive.height(), form.drawing().ScaleHeight());
           // The place is worked out from the form's present size, so a window centred before it
           // grew to fit its rows would fail with three drives.
           messages::ScreenPlace centred = messages::CentredPlace(
               forms::ScreenWidthTwips(), forms::ScreenHeightTwips(), form.width(), form.height());
           EXPECT_NEAR(form.left(), centred.left, kTwipsPerPixel);
           EXPECT_NEAR(form.top(), centred.top, kTwipsPerPixel);
           seen.push_back({form.height(), change_drive.top()});
           form.Press("cmdInstall");
         }});
  }
  // Stops here if an act did not run, because the lines below index both elements.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[1].height - seen[0].height, 2 * kRowStep, kTwipsPerPixel);
  EXPECT_NEAR(seen[1].buttons_top - seen[0].buttons_top, 2 * kRowStep, kTwipsPerPixel);
}

// The separator is drawn on the form's picture, half a button above the buttons.
TEST_F(DiskSpaceFormTest, TheEtchedLineLiesAboveTheButtons) {
  Show(Drives(2), {[&](forms::Form& form) {
         // The line must be on the screen before its pixels are read back from the window.
         form.Refresh();
         const forms::Surface& surface = form.drawing();
         double buttons_top = form.control("cmdChgDrv").top();
         // 210 twips is half the button height of 420. The pixel row is rounded, as GetPixel takes
         // whole pixels.
         int y = static_cast<int>(std::lround(surface.ToPixelsY(buttons_top - 210)));
         HDC dc = GetDC(form.window());
         // The line begins 100 twips from the left edge and ends 100 before the right one, so
         // points 200 twips in from either side still lie on it.
         for (double x : {200.0, surface.ScaleWidth() / 2, surface.ScaleWidth() - 200})
           EXPECT_EQ(GetPixel(dc, static_cast<int>(std::lround(surface.ToPixelsX(x))), y),
                     GetSysColor(COLOR_BTNSHADOW))
               << x;
         ReleaseDC(form.window(), dc);
         form.Press("cmdInstall");
       }});
}

// A person at the dialog, by keys and window commands posted to it.
std::function<void(forms::Form&)> Posts(UINT message, WPARAM wparam) {
  return [message, wparam](forms::Form& form) {
    HWND focus = GetFocus();
    // A close command belongs to the window itself. A key goes to the control with the focus, as
    // from a real keyboard, or to the form if none has it.
    HWND target = message == WM_SYSCOMMAND || !focus ? form.window() : focus;
    // Posting returns at once, so the act is over before the dialog's own message loop handles the
    // key or command.
    PostMessageA(target, message, wparam, 0);
  };
}

std::function<void(forms::Form&)> Presses(const char* button) {
  // Only the pointer is captured, so the name must outlive the act; the callers pass literals.
  return [button](forms::Form& form) { form.Press(button); };
}

// Install Now gives 1 and Change Drive gives 2, without a question. Exit, Esc and the close button
// ask first: No keeps the dialog open for the next act, and Yes ends the run with exit code 3.
TEST_F(DiskSpaceFormTest, ButtonsAndKeysAnswerAndEveryWayToLeaveAsksFirst) {
  const auto enter = Posts(WM_KEYDOWN, VK_RETURN);
  const auto escape = Posts(WM_KEYDOWN, VK_ESCAPE);
  const auto close = Posts(WM_SYSCOMMAND, SC_CLOSE);
  struct Case {
    const char* name;
    std::vector<std::function<void(forms::Form&)>> acts;
    std::deque<int> answers;  // to "Are you sure you want to Exit?"
    int result;               // 0: the run ended with exit code 3
  } cases[] = {
      {"install now", {Presses("cmdInstall")}, {}, 1},
      {"change drive", {Presses("cmdChgDrv")}, {}, 2},
      {"enter changes the drive", {enter}, {}, 2},
      {"exit declined", {Presses("cmdExit"), Presses("cmdInstall")}, {IDNO}, 1},
      {"escape declined", {escape, enter}, {IDNO}, 2},
      {"close declined", {close, Presses("cmdInstall")}, {IDNO}, 1},
      {"exit confirmed", {Presses("cmdExit")}, {IDYES}, 0},
      {"escape confirmed", {escape}, {IDYES}, 0},
      {"close confirmed", {close}, {IDYES}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::Setup setup;
    testing_support::SetStartUpTexts(setup, "Quillora Rirovoz");
    testing_support::ScriptedMessageBoxes boxes(c.answers);
    testing_support::DialogActs person("frmDskSpace", c.acts);
    DiskSpaceState disk = Drives(1);
    // Stays 0 when the exit is confirmed, because the run then ends inside the call and the
    // assignment below is not reached.
    int result = 0;
    std::optional<UINT> exit_code = testing_support::ExitCodeOf([&] {
      result = ShowDiskSpaceDialog(setup.session, disk);
      EXPECT_EQ(setup.session.dialog_result, result);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(exit_code, c.result == 0 ? std::optional<UINT>(3) : std::nullopt);
    // The dialog waits once for each act: in "exit declined" once for Exit and, after the No, once
    // more for Install Now, which makes 2.
    EXPECT_EQ(person.shown(), c.acts.size()) << "the dialog stays after a declined exit";
    // Each comparison adds 0 or 1. The sum must equal the number of scripted answers, so a
    // question too many fails as well as one too few.
    int questions = 0;
    for (const testing_support::ShownMessageBox& box : boxes.shown())
      questions += box.text == session::LoadMessage(kExitQuestion);
    EXPECT_EQ(questions, static_cast<int>(c.answers.size()));
  }
}

}  // namespace
}  // namespace diskspace
