// The copy progress dialog on real windows: its texts and place, the bar and the percentage as
// they are on the screen, and the user's exit while copying goes on, declined and confirmed.

#include "installer/fileinstall/copy_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "installer/driver/setup.h"
#include "installer/fileinstall/copy_decisions.h"
#include "installer/messages/dialog_helpers.h"
#include "installer/platform/forms.h"
#include "installer/session/messages.h"
#include "tests/support/test_support.h"

namespace fileinstall {
namespace {

constexpr COLORREF kDarkBlue = RGB(0, 0, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kExitQuestion = 411;

class CopyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    ShowCopyDialog(setup_.session, setup_.copy_dialog);
  }
  void TearDown() override { HideCopyDialog(setup_.session); }

  ::Setup setup_;
  CopyForm& dialog_ = setup_.copy_dialog;
};

TEST_F(CopyDialogTest, OpensCentredWithItsTextsAndTheFocusOnItsButton) {
  EXPECT_EQ(setup_.session.copy_form, &dialog_);
  EXPECT_TRUE(dialog_.visible());
  EXPECT_EQ(dialog_.caption(), "Quillora Rirovoz Setup");
  EXPECT_EQ(dialog_.control("lblCopy").text(), "Destination File:");
  EXPECT_EQ(dialog_.control("lblDestFile").text(), "");
  EXPECT_EQ(dialog_.control("cmdExit").text(), "Cancel");
  EXPECT_EQ(GetFocus(), dialog_.control("cmdExit").window());
  messages::ScreenPlace centred = messages::CentredPlace(
      forms::ScreenWidthTwips(), forms::ScreenHeightTwips(), dialog_.width(), dialog_.height());
  EXPECT_NEAR(dialog_.left(), centred.left, 15);
  EXPECT_NEAR(dialog_.top(), centred.top, 15);
  // Under this machine's title bar every control shows whole.
  for (const char* name : {"lblCopy", "lblDestFile", "picStatus", "cmdExit"}) {
    const forms::Control& control = dialog_.control(name);
    EXPECT_LE(control.left() + control.width(), dialog_.drawing().ScaleWidth()) << name;
    EXPECT_LE(control.top() + control.height(), dialog_.drawing().ScaleHeight()) << name;
  }
  HideCopyDialog(setup_.session);
  EXPECT_FALSE(dialog_.loaded());
  EXPECT_EQ(setup_.session.copy_form, nullptr);
}

TEST_F(CopyDialogTest, TheBarCoversThePartDoneAndThePercentageReadsOnBothColours) {
  struct Case {
    double fraction;
    bool exact;
  } cases[] = {{0, false}, {0, true}, {0.5, false}, {0.996, false}, {0.996, true}, {1, true}};
  HWND window = dialog_.control("picStatus").window();
  forms::Surface& surface = dialog_.control("picStatus").picture();
  for (const Case& c : cases) {
    const std::string text = ProgressText(c.fraction, c.exact);
    SCOPED_TRACE(text + (c.exact ? " exact" : ""));
    UpdateProgressBar(setup_.session, c.fraction, c.exact);
    forms::DoEvents();
    testing_support::WindowPicture picture = testing_support::CaptureWindow(window);
    // The bar's box includes its right edge: the last column it paints.
    const int bar_end =
        c.fraction > 0 ? static_cast<int>(std::lround(ProgressBarWidth(picture.width, c.fraction)))
                       : -1;
    const int middle = picture.height / 2;
    // The bar, and the white right of it, at both ends of the picture (the text lies between).
    EXPECT_EQ(picture.at(2, middle), bar_end >= 2 ? kDarkBlue : kWhite);
    EXPECT_EQ(picture.at(picture.width - 3, middle),
              bar_end >= picture.width - 3 ? kDarkBlue : kWhite);
    // The digits are what differs from the bar or the white beside it: white on the bar, dark
    // blue on the white, and nothing else anywhere.
    int left = picture.width, right = -1, white_digits = 0, blue_digits = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        COLORREF pixel = picture.at(x, y);
        ASSERT_TRUE(pixel == kDarkBlue || pixel == kWhite) << x << "," << y;
        COLORREF ground = x <= bar_end ? kDarkBlue : kWhite;
        if (pixel == ground) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        (pixel == kWhite ? white_digits : blue_digits) += 1;
      }
    }
    // The ink of the text spans its measured width (less the space at its ends), centred.
    double text_width = surface.ToPixelsWidth(std::round(surface.TextWidth(text)));
    EXPECT_NEAR(right - left + 1, text_width, 4);
    EXPECT_NEAR((left + right + 1) / 2.0, picture.width / 2.0, 3);
    if (c.fraction == 0) {
      EXPECT_EQ(white_digits, 0);
    }
    if (c.fraction >= 0.99) {
      EXPECT_EQ(blue_digits, 0);
    }
    if (c.fraction == 0.5) {
      // "50%": the 5 on the bar in white, the % on the white in dark blue.
      EXPECT_GT(white_digits, 10);
      EXPECT_GT(blue_digits, 10);
    }
  }
}

// The copy loop's repaint: at the first file, then only once the interval has passed since the
// last; a repaint skipped leaves the bar, and the time of the last repaint, as they were.
TEST_F(CopyDialogTest, WhileCopyingTheBarIsRepaintedOnlyOnceTheIntervalHasPassed) {
  HWND window = dialog_.control("picStatus").window();
  auto three_quarters_is_blue = [&] {
    forms::DoEvents();
    testing_support::WindowPicture picture = testing_support::CaptureWindow(window);
    return picture.at(picture.width * 3 / 4, picture.height / 2) == kDarkBlue;
  };
  std::optional<std::uint32_t> last_repaint;
  const DWORD before = GetTickCount();
  UpdateProgressBarWhenDue(setup_.session, last_repaint, 0.9);
  ASSERT_TRUE(last_repaint.has_value());
  EXPECT_LE(*last_repaint - before, GetTickCount() - before) << "not the time of the repaint";
  EXPECT_TRUE(three_quarters_is_blue()) << "the first file's repaint";

  last_repaint = GetTickCount();
  const std::uint32_t just_now = *last_repaint;
  UpdateProgressBarWhenDue(setup_.session, last_repaint, 0.25);
  EXPECT_EQ(last_repaint, just_now);
  EXPECT_TRUE(three_quarters_is_blue()) << "repainted within the interval";

  last_repaint = GetTickCount() - kRepaintIntervalMilliseconds;
  const std::uint32_t interval_ago = *last_repaint;
  UpdateProgressBarWhenDue(setup_.session, last_repaint, 0.25);
  EXPECT_GE(*last_repaint - interval_ago, kRepaintIntervalMilliseconds);
  EXPECT_FALSE(three_quarters_is_blue()) << "not repainted once the interval had passed";
}

// A person at the dialog while copying goes on: the click or the close waits in the queue
// until the copy engine lets messages through between two files.
TEST_F(CopyDialogTest, ExitAndCloseAskFirstAndEndTheRunOnlyWhenConfirmed) {
  struct Case {
    const char* name;
    bool close;
    int answer;
  } cases[] = {{"exit declined", false, IDNO},
               {"close declined", true, IDNO},
               {"exit confirmed", false, IDYES},
               {"close confirmed", true, IDYES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowCopyDialog(setup_.session, dialog_);
    testing_support::ProgramEndCatcher end;
    testing_support::ScriptedMessageBoxes boxes({c.answer});
    HWND exit = dialog_.control("cmdExit").window();
    if (c.close) {
      PostMessageA(dialog_.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      PostMessageA(dialog_.window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(exit), BN_CLICKED),
                   reinterpret_cast<LPARAM>(exit));
    }
    std::optional<UINT> ended;
    try {
      forms::DoEvents();
    } catch (const testing_support::ProgramEnded& ending) {
      ended = ending.exit_code;
    }
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().front().text, session::LoadMessage(kExitQuestion));
    if (c.answer == IDNO) {
      EXPECT_EQ(ended, std::nullopt);
      EXPECT_TRUE(dialog_.visible()) << "the dialog stays and copying goes on";
      EXPECT_EQ(boxes.shown().size(), 1u);
    } else {
      EXPECT_EQ(ended, 3u);
      EXPECT_FALSE(dialog_.loaded()) << "the exit routine unloads the window that asked";
    }
  }
}

}  // namespace
}  // namespace fileinstall
