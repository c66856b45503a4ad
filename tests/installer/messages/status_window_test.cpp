// The status window, CentreForm and DrawEtchedLine, on real windows.

#include "installer/messages/status_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "installer/driver/setup.h"
#include "installer/messages/dialog_helpers.h"
#include "installer/messages/dialogs.h"
#include "installer/platform/forms.h"

namespace messages {
namespace {

// Compares window and control rectangles, read from Windows in pixels, with places worked out in
// twips. CentredPlace is pinned to fixed figures first, because the later tests take their
// expected positions from it. StatusWindowTest shows texts of different lengths and passes the
// result to ExpectLaidOut, which holds the layout rules that a shown message must meet. The last
// test reads single pixels to find the two strokes of an etched line.
constexpr double kTwipsPerPixel = 15;  // Wine's 96 dpi

std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

RECT WindowRect(HWND window) {
  RECT place;
  GetWindowRect(window, &place);
  return place;
}

// A control's place within its form's interior, in pixels.
RECT PlaceInForm(HWND control) {
  RECT place = WindowRect(control);
  // The rectangle is passed as two points, so both corners go from screen coordinates to the
  // parent's in one call.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

int InteriorHeight(HWND window) {
  RECT inside;
  GetClientRect(window, &inside);
  // A client rectangle starts at 0, 0, so its bottom is the height.
  return inside.bottom;
}

double MiddleY(const RECT& place) { return (place.top + place.bottom) / 2.0; }

TEST(CentredPlaceTest, CentresHorizontallyAndInTheUpperPartOfTheScreen) {
  // Halves are taken separately and cut to whole twips. For the welcome dialog, left is 4800 -
  // 3217 = 1583; top takes 85 per cent of the height, 6120, and gives 3060 - 1627 = 1433. Halving
  // the difference in one step would give 1582.5 and 1432.5 instead. Negative places are let
  // through and not held at the screen's edge.
  struct Case {
    double screen_width, screen_height, width, height;
    int left, top;
  } cases[] = {
      {15360, 11520, 5340, 900, 5010, 4446},    // the status window on 1024 x 768
      {9600, 7200, 6435, 3255, 1583, 1433},     // the welcome dialog on 640 x 480
      {15360, 11521, 5341, 901, 5010, 4446},    // 9792.85 rounds up, odd sizes drop the half
      {9600, 7200, 12000, 9000, -1200, -1440},  // a window larger than the screen
  };
  for (const Case& c : cases) {
    ScreenPlace place = CentredPlace(c.screen_width, c.screen_height, c.width, c.height);
    EXPECT_EQ(place.left, c.left) << c.width << " on " << c.screen_width;
    EXPECT_EQ(place.top, c.top) << c.height << " on " << c.screen_height;
  }
}

TEST(CentreFormTest, MovesTheWindowUnderABalancedHourglass) {
  ::Setup setup;
  forms::Form form(forms::FormDescription{.name = "frmTest", .width = 6435, .height = 3255});
  form.Load();
  // Starts as if a caller were already busy: CentreForm has to come back to 1, not 0, and so leave
  // the hourglass on.
  setup.session.busy_count = 1;
  CentreForm(setup.session, form);
  ScreenPlace expected = CentredPlace(forms::ScreenWidthTwips(), forms::ScreenHeightTwips(), 6435, 3255);
  RECT place = WindowRect(form.window());
  EXPECT_EQ(place.left, std::lround(expected.left / kTwipsPerPixel));
  EXPECT_EQ(place.top, std::lround(expected.top / kTwipsPerPixel));
  EXPECT_EQ(setup.session.busy_count, 1);
  EXPECT_EQ(forms::ScreenMousePointer(), forms::kHourglassPointer);
  // The mouse pointer belongs to the screen and not to this Setup, so it would carry over into
  // later tests.
  setup.session.busy_count = 0;
  forms::SetScreenMousePointer(forms::kDefaultPointer);
}

class StatusWindowTest : public ::testing::Test {
 protected:
  // Asked for at each call and not stored, since hiding the message unloads the form and its
  // window handles go with it.
  HWND window() const { return setup_.status_window.window(); }
  HWND icon() const { return setup_.status_window.control("imgMsg").window(); }
  HWND label() const { return setup_.status_window.control("lblMsg").window(); }

  // Shown modeless, of its designed size, centred as CentreForm says, the icon and the label
  // at their designed left and width, both centred vertically in the interior.
  void ExpectLaidOut(const std::string& text) {
    ASSERT_TRUE(IsWindowVisible(window()));
    EXPECT_FALSE(setup_.status_window.modal());
    EXPECT_EQ(TextOf(label()), text);
    RECT place = WindowRect(window());
    // 5340 twips are 356 pixels and 900 are 60.
    EXPECT_EQ(place.right - place.left, std::lround(5340 / kTwipsPerPixel));
    EXPECT_EQ(place.bottom - place.top, std::lround(900 / kTwipsPerPixel));
    ScreenPlace centred = CentredPlace(forms::ScreenWidthTwips(), forms::ScreenHeightTwips(), 5340, 900);
    EXPECT_EQ(place.left, std::lround(centred.left / kTwipsPerPixel));
    EXPECT_EQ(place.top, std::lround(centred.top / kTwipsPerPixel));

    RECT icon_place = PlaceInForm(icon()), label_place = PlaceInForm(label());
    // In pixels the icon starts at 18, the label at 63 with a width of 274. The label's height is
    // left open because it follows the text.
    EXPECT_EQ(icon_place.left, std::lround(270 / kTwipsPerPixel));
    EXPECT_EQ(icon_place.right - icon_place.left, 32);
    EXPECT_EQ(icon_place.bottom - icon_place.top, 32);
    EXPECT_EQ(label_place.left, std::lround(945 / kTwipsPerPixel));
    EXPECT_EQ(label_place.right - label_place.left, std::lround(4110 / kTwipsPerPixel));
    double middle = InteriorHeight(window()) / 2.0;
    // One pixel of play, since a control and an interior of unlike parity cannot share an exact
    // middle.
    EXPECT_NEAR(MiddleY(icon_place), middle, 1.0);
    EXPECT_NEAR(MiddleY(label_place), middle, 1.0);
  }

  int LabelHeight() const {
    RECT place = PlaceInForm(label());
    return place.bottom - place.top;
  }

  ::Setup setup_;
};

TEST_F(StatusWindowTest, AOneLineTextIsCentredBesideTheIcon) {
  ShowStatusMessage(setup_.session, setup_.status_window,
                    "Setup is checking for necessary disk space...");
  ExpectLaidOut("Setup is checking for necessary disk space...");
  // 32 is the icon's height: one line must be lower than the icon, while the long text below must
  // outgrow it.
  EXPECT_LT(LabelHeight(), 32);
}

TEST_F(StatusWindowTest, ALongTextWrapsDownwardAndStaysCentred) {
  ShowStatusMessage(setup_.session, setup_.status_window, "Short.");
  // Measured with the font in use, so that the wrapped text can be judged in lines without
  // assuming a font height.
  int one_line = LabelHeight();
  const std::string long_text =
      "Setup is updating your system. The files of the product are registered and the "
      "shortcuts are made; this may take a few minutes.";
  ShowStatusMessage(setup_.session, setup_.status_window, long_text);
  ExpectLaidOut(long_text);
  EXPECT_GE(LabelHeight(), 3 * one_line);
  EXPECT_GT(LabelHeight(), 32);
}

TEST_F(StatusWindowTest, HidingUnloadsItAndShowingAgainBuildsItAfresh) {
  ShowStatusMessage(setup_.session, setup_.status_window, "Setup is creating program icons...");
  HideStatusMessage(setup_.status_window);
  // Hidden alone would not do: the form must be unloaded, so that the next message starts from the
  // designed layout.
  EXPECT_FALSE(setup_.status_window.loaded());
  ShowStatusMessage(setup_.session, setup_.status_window, "Setup is updating your system...");
  ExpectLaidOut("Setup is updating your system...");
}

TEST(DrawEtchedLineTest, DrawsShadowThenHighlightOneStepLower) {
  forms::Form form(forms::FormDescription{
      .name = "frmEtched", .width = 6000, .height = 3000, .drawing = {.auto_redraw = true}});
  form.Show();
  // In pixels: the shadow from 20 to 220 on row 100, the highlight from 220 back to 20 on row
  // 101 (a line leaves out its last point; the 5 twips of overhang are a third of a pixel).
  DrawEtchedLine(form, 300, 1500, 3000);
  // The form keeps its drawing apart from the window; Refresh brings it to the screen, where
  // GetPixel reads it.
  form.Refresh();
  HDC dc = GetDC(form.window());
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(GetPixel(dc, 20, 100), shadow);
  // The strokes run in opposite directions, so each leaves out a different end: 219 is the
  // shadow's last pixel, while the highlight does cover 220 and is tested from 21. Rows 99 and 102
  // show that each stroke is one pixel thick.
  EXPECT_EQ(GetPixel(dc, 219, 100), shadow);
  EXPECT_NE(GetPixel(dc, 220, 100), shadow);
  EXPECT_EQ(GetPixel(dc, 220, 101), highlight);
  EXPECT_EQ(GetPixel(dc, 21, 101), highlight);
  EXPECT_NE(GetPixel(dc, 120, 99), shadow);
  EXPECT_NE(GetPixel(dc, 120, 102), highlight);
  ReleaseDC(form.window(), dc);
}

}  // namespace
}  // namespace messages
