// The forms toolkit on real windows: controls from a description, events from window
// messages, modal loops and their failures, the automation API and the stand-in, message
// boxes pressed for a stand-in, and drawing.

#include "installer/platform/forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/platform/setup_error.h"
#include "installer/platform/stand_in.h"
#include "tests/support/test_support.h"

namespace forms {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A twip is 1/1440 inch, so at 96 dots per inch one pixel spans 1440 / 96 = 15 twips. The geometry
// expectations below hold only on a display of that density.
constexpr double kTwipsPerPixel = 15;  // Wine's 96 dpi
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDarkBlue = RGB(0, 0, 128);

// Rounds to the nearest whole pixel, since not all designed sizes divide by 15: a width of 2000
// twips is 133.33 pixels and counts as 133, while 255 twips is exactly 17.
long Pixels(double twips) { return std::lround(twips / kTwipsPerPixel); }

// A control's place within its form's interior, in pixels.
RECT PlaceInForm(HWND control) {
  // GetWindowRect answers in screen coordinates, and MapWindowPoints from a null window turns them
  // into the parent's client coordinates, taking the RECT as two POINTs. The result is a place
  // within the form only while the control's window is a direct child of the form, which must hold
  // even for a control that the description puts in a frame.
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Reads what the window really shows, in client pixels, not what a Surface remembers. A drawing
// that is kept in memory must therefore be brought to the window with Refresh before its pixels
// are read here.
COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

// Turns a SetupError into its message so that a test can match part of the text. Exceptions of
// other types pass through and fail the test, and an action that succeeds yields "no failure",
// which then shows up in the mismatch.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::SetupError& failure) {
    return failure.what();
  }
  return "no failure";
}

// The tests lean on details of this design: the order of the controls is the order ControlNames
// must give, txtPath takes at most 12 characters, lstGroups sorts its items while cboProtocol does
// not, and cmdOK and cmdCancel answer Enter and Esc. Changing one of these changes expected values
// further down.
FormDescription TestDesign() {
  FormDescription design{.name = "frmTest", .caption = "Test form", .left = 1500, .top = 1500,
                         .width = 7200, .height = 6000};
  design.controls = {
      {.type = ControlType::kLabel, .name = "lblPath", .left = 150, .top = 150, .width = 3000,
       .height = 255, .caption = "&Path:"},
      {.type = ControlType::kTextBox, .name = "txtPath", .left = 150, .top = 450, .width = 3000,
       .height = 300, .max_length = 12},
      {.type = ControlType::kCheckBox, .name = "chkFull", .left = 150, .top = 900, .width = 2000,
       .height = 300, .caption = "Full"},
      {.type = ControlType::kListBox, .name = "lstGroups", .left = 150, .top = 1350,
       .width = 3000, .height = 1200, .sorted = true},
      {.type = ControlType::kComboBox, .name = "cboProtocol", .left = 3450, .top = 450,
       .width = 2400, .height = 300},
      {.type = ControlType::kFrame, .name = "fraOptions", .left = 3450, .top = 900,
       .width = 3000, .height = 1500, .caption = "Options"},
      {.type = ControlType::kCheckBox, .name = "chkInFrame", .left = 150, .top = 450,
       .width = 2000, .height = 300, .caption = "Inside", .container = "fraOptions"},
      {.type = ControlType::kImage, .name = "imgIcon", .left = 150, .top = 2700, .width = 480,
       .height = 480, .icon = StandardIcon::kInformation},
      {.type = ControlType::kShape, .name = "shpBox", .left = 900, .top = 2700, .width = 1500,
       .height = 600},
      {.type = ControlType::kButton, .name = "cmdOK", .left = 3450, .top = 4800, .width = 1200,
       .height = 420, .caption = "OK", .is_default = true},
      {.type = ControlType::kButton, .name = "cmdCancel", .left = 4800, .top = 4800,
       .width = 1200, .height = 420, .caption = "Cancel", .is_cancel = true},
  };
  return design;
}

// Each test gets a fresh form, which is built but not yet loaded. A test calls Load, Show or
// ShowModal itself, after hooking up the handlers it wants to watch.
class FormsTest : public ::testing::Test {
 protected:
  // Looks the handle up at each call instead of keeping it, so it also serves after the form has
  // been unloaded and loaded again.
  HWND Window(const std::string& name) { return form_.control(name).window(); }

  Form form_{TestDesign()};
};

// The form's own size is that of the whole window with its border and title, 7200 by 6000 twips or
// 480 by 400 pixels, whereas the places of controls count from the interior.
TEST_F(FormsTest, ControlsLandAtTheirTwipsGeometry) {
  form_.Show();
  RECT outer;
  GetWindowRect(form_.window(), &outer);
  EXPECT_EQ(outer.left, Pixels(1500));
  EXPECT_EQ(outer.top, Pixels(1500));
  EXPECT_EQ(outer.right - outer.left, Pixels(7200));
  EXPECT_EQ(outer.bottom - outer.top, Pixels(6000));
  // chkInFrame is designed at 150, 450 inside a frame at 3450, 900, so from the form's interior it
  // must appear at 3600, 1350. Its left() still reports 150, the distance within the frame.
  struct Expected {
    const char* name;
    int left, top, width, height;  // twips within the interior
  } expected[] = {
      {"lblPath", 150, 150, 3000, 255},      {"txtPath", 150, 450, 3000, 300},
      {"chkFull", 150, 900, 2000, 300},      {"lstGroups", 150, 1350, 3000, 1200},
      {"cboProtocol", 3450, 450, 2400, 300}, {"chkInFrame", 3600, 1350, 2000, 300},
      {"imgIcon", 150, 2700, 480, 480},      {"cmdOK", 3450, 4800, 1200, 420},
  };
  for (const Expected& e : expected) {
    RECT place = PlaceInForm(Window(e.name));
    EXPECT_EQ(place.left, Pixels(e.left)) << e.name;
    EXPECT_EQ(place.top, Pixels(e.top)) << e.name;
    EXPECT_EQ(place.right - place.left, Pixels(e.width)) << e.name;
    EXPECT_EQ(place.bottom - place.top, Pixels(e.height)) << e.name;
  }
  EXPECT_DOUBLE_EQ(form_.control("chkInFrame").left(), 150);  // within its frame
  EXPECT_DOUBLE_EQ(form_.control("cmdOK").top(), 4800);
  EXPECT_DOUBLE_EQ(form_.width(), 7200);
}

// Left alone, a combo box's field is as high as its font needs; the designed height is set
// over that, lower or higher, for each kind of combo box.
TEST(ComboTest, TheFieldIsAsHighAsDesignedWhateverItsFontNeeds) {
  FormDescription design{.name = "frmCombos", .width = 9000, .height = 3000};
  int left = 150;
  // In pixels these heights are 18, 20 and 26.
  for (int height : {270, 300, 390}) {
    std::string suffix = std::to_string(height);
    design.controls.push_back({.type = ControlType::kComboBox, .name = "cboList" + suffix,
                               .left = left, .top = 150, .width = 800, .height = height});
    design.controls.push_back({.type = ControlType::kComboBox, .name = "cboEdit" + suffix,
                               .left = left + 900, .top = 150, .width = 800, .height = height,
                               .combo_style = ComboStyle::kEditable});
    design.controls.push_back({.type = ControlType::kDriveList, .name = "drvDrive" + suffix,
                               .left = left + 1800, .top = 150, .width = 800, .height = height});
    // A height takes three combo boxes that start 0, 900 and 1800 twips from its left edge, so the
    // next group begins 2700 further on. The last group starts at 5550 and ends at 5550 + 1800 +
    // 800 = 8150, inside the form's 9000.
    left += 2700;
  }
  Form form(design);
  form.Show();
  for (const ControlDescription& combo : design.controls) {
    RECT place = PlaceInForm(form.control(combo.name).window());
    EXPECT_EQ(place.bottom - place.top, Pixels(combo.height)) << combo.name;
  }
}

TEST_F(FormsTest, ClicksTypingAndChoicesFromWindowMessagesFireTheirHandlers) {
  std::vector<std::string> events;
  // The name is captured by value because the loop variable is gone by the time a handler runs;
  // the event list outlives the handlers' use and is captured by reference.
  for (const char* name : {"cmdOK", "chkFull", "lstGroups", "cboProtocol"})
    form_.control(name).on_click = [&events, name] { events.push_back(std::string(name) + " click"); };
  form_.control("txtPath").on_change = [&] { events.push_back("txtPath change"); };
  form_.control("lstGroups").on_dbl_click = [&] { events.push_back("lstGroups double click"); };
  form_.Show();
  // The handlers are already in place here, yet the expected record starts with the click on
  // cmdOK: filling a list must not count as a choice.
  for (const char* item : {"Tools", "Accessories"}) {
    form_.control("lstGroups").AddItem(item);
    form_.control("cboProtocol").AddItem(item);
  }

  SendMessageA(Window("cmdOK"), BM_CLICK, 0, 0);
  SendMessageA(Window("chkFull"), BM_CLICK, 0, 0);
  // One typed character and one replacement of the whole text are a change each, which gives the
  // two "txtPath change" entries.
  SendMessageA(Window("txtPath"), WM_CHAR, 'C', 1);
  SetWindowTextA(Window("txtPath"), "C:\\APPS");
  SendMessageA(Window("lstGroups"), WM_KEYDOWN, VK_DOWN, 0);
  RECT item;
  // Item 1 is the second row, Tools in the sorted list. The rectangle comes in client coordinates,
  // as mouse messages need, and the point lies two pixels inside its corner.
  SendMessageA(Window("lstGroups"), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  LPARAM at = MAKELPARAM(item.left + 2, item.top + 2);
  // This is the order Windows gives for a double click: down, up, double click, up. It must yield
  // one click and then one double click; the other "lstGroups click" in the record comes from the
  // Down key above.
  SendMessageA(Window("lstGroups"), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(Window("lstGroups"), WM_LBUTTONUP, 0, at);
  SendMessageA(Window("lstGroups"), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(Window("lstGroups"), WM_LBUTTONUP, 0, at);
  // With nothing chosen yet, the Down key lands on the first item.
  SendMessageA(Window("cboProtocol"), WM_KEYDOWN, VK_DOWN, 0);

  EXPECT_THAT(events, ElementsAre("cmdOK click", "chkFull click", "txtPath change",
                                  "txtPath change", "lstGroups click", "lstGroups click",
                                  "lstGroups double click", "cboProtocol click"));
  EXPECT_EQ(form_.ControlValue("chkFull"), "1");
  EXPECT_EQ(form_.ControlValue("txtPath"), "C:\\APPS");
  EXPECT_EQ(form_.ControlValue("lstGroups"), "Tools");  // sorted: Accessories, Tools
  EXPECT_EQ(form_.ControlValue("cboProtocol"), "Tools");  // in the order added
}

// The handler is asked four times: a close and a program's Unload that are both refused, then a
// close that is let through, then an Unload after loading again. Unload reports a refusal by
// returning false, and the handler itself survives the unloading.
TEST_F(FormsTest, ClosingTheWindowAsksQueryUnloadAsTheUsersAndCancelKeepsTheForm) {
  std::vector<int> modes;
  bool refuse = true;
  form_.on_query_unload = [&](int mode, bool& cancel) {
    modes.push_back(mode);
    cancel = refuse;
  };
  form_.Show();
  SendMessageA(form_.window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form_.visible());
  EXPECT_FALSE(form_.Unload());
  EXPECT_TRUE(form_.loaded());
  refuse = false;
  SendMessageA(form_.window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form_.loaded());
  // The close just before really unloaded the form, so it has to be loaded again for Unload to
  // have something to ask about.
  form_.Load();
  EXPECT_TRUE(form_.Unload());
  EXPECT_THAT(modes, ElementsAre(kUnloadByUser, kUnloadByProgram, kUnloadByUser, kUnloadByProgram));
}

TEST_F(FormsTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  std::vector<std::string> pressed;
  form_.control("cmdOK").on_click = [&] { pressed.push_back("cmdOK"); };
  form_.control("cmdCancel").on_click = [&] { pressed.push_back("cmdCancel"); };
  form_.Show();
  // The keys go to the text box, not to the buttons, and are posted so that they pass through the
  // message loop in DoEvents. Sent messages would go straight to the text box's window procedure
  // and never meet the loop.
  PostMessageA(Window("txtPath"), WM_KEYDOWN, VK_RETURN, 0);
  PostMessageA(Window("txtPath"), WM_KEYDOWN, VK_ESCAPE, 0);
  DoEvents();
  // With the default button disabled, a further Enter must press nothing, so the record stays at
  // two entries.
  form_.control("cmdOK").SetEnabled(false);
  PostMessageA(Window("txtPath"), WM_KEYDOWN, VK_RETURN, 0);
  DoEvents();
  EXPECT_THAT(pressed, ElementsAre("cmdOK", "cmdCancel"));
}

// Value, text, items and position are changed one by one and must all be back after a new Load.
// Handlers are not part of the design: on_load still runs the second time, which makes the count
// 2.
TEST_F(FormsTest, UnloadingPutsTheControlsBackToTheirDesign) {
  int loads = 0;
  form_.on_load = [&] { ++loads; };
  form_.Load();
  form_.control("chkFull").SetValue(1);
  form_.control("txtPath").SetText("D:\\");
  form_.control("lstGroups").AddItem("Games");
  form_.control("cmdOK").SetLeft(150);
  form_.Unload();
  form_.Load();
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(form_.ControlValue("chkFull"), "0");
  EXPECT_EQ(form_.ControlValue("txtPath"), "");
  EXPECT_EQ(form_.control("lstGroups").ItemCount(), 0);
  EXPECT_DOUBLE_EQ(form_.control("cmdOK").left(), 3450);
}

// A control array grows on the loaded form: each element a copy of the first under its own
// name, with its window at once, and gone at Unload.
TEST_F(FormsTest, ControlsAddedToTheLoadedFormLastUntilUnload) {
  // An element needs a loaded form, because its window is created in the same call.
  EXPECT_THAT(FailureOf([&] { form_.AddControl({.name = "lblEarly"}); }), HasSubstr("not loaded"));
  // The second pass proves that Unload dropped the element: were it still there, adding the same
  // name again would be refused as a duplicate.
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    form_.Show();
    // Starts from a copy of the first label's description, so width, height and left carry over
    // and only the fields set below differ.
    ControlDescription element = form_.control("lblPath").description();
    element.name = "lblPath(1)";
    element.top = 3450;
    element.caption = "Copy";
    element.alignment = Alignment::kRight;
    Control& added = form_.AddControl(element);
    // Names are matched without regard to case, and the lookup must give the very object
    // AddControl returned. The reference is used only up to the Unload below, which removes the
    // control.
    EXPECT_EQ(&form_.control("LBLPATH(1)"), &added);
    ASSERT_NE(added.window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(added.window()));
    EXPECT_EQ(GetWindowLongA(added.window(), GWL_STYLE) & SS_TYPEMASK, static_cast<LONG>(SS_RIGHT));
    RECT place = PlaceInForm(added.window());
    EXPECT_EQ(place.left, Pixels(150));
    EXPECT_EQ(place.top, Pixels(3450));
    EXPECT_EQ(place.bottom - place.top, Pixels(255));
    EXPECT_EQ(added.text(), "Copy");
    EXPECT_EQ(form_.control("lblPath").text(), "&Path:");
    EXPECT_THAT(FailureOf([&] { form_.AddControl(element); }),
                HasSubstr("two controls named lblPath(1)"));
    // The window's messages still reach the designed controls by their ids.
    int clicks = 0;
    form_.control("cmdOK").on_click = [&] { ++clicks; };
    SendMessageA(Window("cmdOK"), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    form_.Unload();
    EXPECT_THAT(FailureOf([&] { form_.control("lblPath(1)"); }), HasSubstr("no control named"));
  }
}

TEST_F(FormsTest, SetFocusPutsTheFocusOnTheControlAlsoWhenAskedBeforeTheFormIsShown) {
  form_.Load();
  form_.control("cboProtocol").SetFocus();
  form_.Show();
  // The focus may rest on the combo box's window or on a child window inside it, so either is
  // accepted.
  EXPECT_TRUE(GetFocus() == Window("cboProtocol") || IsChild(Window("cboProtocol"), GetFocus()));
  form_.control("txtPath").SetFocus();
  EXPECT_EQ(GetFocus(), Window("txtPath"));
}

// An auto-sized label with word wrap keeps its width and grows downward; without word wrap it
// takes the width of its text.
TEST(LabelTest, AnAutoSizedLabelTakesTheSizeOfItsText) {
  Form form({.name = "frmLabels",
             .controls = {{.type = ControlType::kLabel, .name = "lblWrapped", .left = 150,
                           .top = 150, .width = 1500, .height = 195, .auto_size = true,
                           .word_wrap = true},
                          {.type = ControlType::kLabel, .name = "lblLine", .left = 150,
                           .top = 1500, .width = 300, .height = 195, .auto_size = true}}});
  form.Show();
  Control& wrapped = form.control("lblWrapped");
  // A single short word gives the height of one line, the measure for both labels below.
  wrapped.SetText("One");
  RECT one_line = PlaceInForm(wrapped.window());
  wrapped.SetText("One two three four five six seven eight nine ten eleven twelve");
  RECT lines = PlaceInForm(wrapped.window());
  EXPECT_EQ(lines.top, one_line.top);
  EXPECT_EQ(lines.right - lines.left, Pixels(1500));
  // The width stays at 1500 twips, or 100 pixels, so the long text has to wrap into at least three
  // lines while the top edge keeps its place.
  EXPECT_GE(lines.bottom - lines.top, 3 * (one_line.bottom - one_line.top));

  Control& line = form.control("lblLine");
  line.SetText("A line that is much wider than its design");
  RECT wide = PlaceInForm(line.window());
  EXPECT_GT(wide.right - wide.left, Pixels(1500));
  // Growing from 300 twips to more than 1500 must happen on one line; two pixels of slack allow
  // for small differences in height.
  EXPECT_LT(wide.bottom - wide.top, one_line.bottom - one_line.top + 2);
}

// A control shows the face it names at its size in points, not a stand-in of another size.
TEST(FontTest, AControlShowsItsFontsFaceAtItsSize) {
  const Font large{.name = "MS Sans Serif", .size = 9.75, .bold = true};
  Form form({.name = "frmFonts",
             .controls = {{.type = ControlType::kButton, .name = "cmdPlain", .left = 150,
                           .top = 150, .width = 1200, .height = 420, .caption = "Plain"},
                          {.type = ControlType::kButton, .name = "cmdLarge", .left = 150,
                           .top = 750, .width = 1200, .height = 420, .caption = "Large",
                           .font = large}}});
  form.Show();
  for (const auto& [name, font] : {std::pair{"cmdPlain", Font()}, std::pair{"cmdLarge", large}}) {
    HWND button = form.control(name).window();
    HDC dc = GetDC(button);
    // Selecting the button's own font lets GetTextFace and GetTextMetrics report the font the
    // system really picked for it, not the one that was requested. The former object goes back
    // before the DC is released.
    HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(button, dc);
    EXPECT_EQ(std::string(face), font.name) << name;
    // Cell height less internal leading is the character height that a point size describes. At 96
    // dots per inch, 9.75 points give 9.75 * 96 / 72 = 13 pixels.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, std::lround(font.size * 96 / 72)) << name;
    EXPECT_EQ(metrics.tmWeight >= FW_BOLD, font.bold) << name;
  }
}

TEST(ScaleTest, AUserScaleMapsPlacesOntoTheInterior) {
  Form form({.name = "frmScale",
             .width = 6000,
             .height = 3000,
             .controls = {{.type = ControlType::kButton, .name = "cmdMiddle", .left = 150,
                           .top = 150, .width = 1200, .height = 420}}});
  form.Load();
  RECT inside;
  GetClientRect(form.window(), &inside);
  double width_twips = form.drawing().ScaleWidth();
  // From here on the interior is 1000 units high, whatever its size in pixels. The width in twips
  // was read beforehand to show that the horizontal scale is left alone.
  form.drawing().SetScaleHeight(1000);
  Control& button = form.control("cmdMiddle");
  // Middle 500 less half the height centres the button only if height() is also given in the new
  // units. The button's size in pixels must not change: it stays 420 / 15 = 28 high.
  button.SetTop(500 - button.height() / 2);
  RECT place = PlaceInForm(button.window());
  EXPECT_NEAR((place.top + place.bottom) / 2.0, inside.bottom / 2.0, 1.0);
  EXPECT_EQ(place.bottom - place.top, Pixels(420));
  EXPECT_DOUBLE_EQ(form.drawing().ScaleHeight(), 1000);
  EXPECT_DOUBLE_EQ(form.drawing().ScaleWidth(), width_twips);  // the horizontal scale stays
  EXPECT_DOUBLE_EQ(button.left(), 150);
}

class ModalTest : public FormsTest {
 protected:
  // ShowModal does not return until the form is done, so the click is posted beforehand and waits
  // in the queue for the modal loop. A sent click would run the handler before the loop starts.
  // The form must be loaded first so that the button has a window.
  void PostClick(const std::string& button) { PostMessageA(Window(button), BM_CLICK, 0, 0); }

  // Another window of the program, which a modal form disables while it runs.
  Form other_{FormDescription{.name = "frmOther", .left = 9000, .width = 3000, .height = 2000}};
};

TEST_F(ModalTest, ShowModalRunsUntilAHandlerHidesOrUnloadsTheForm) {
  other_.Show();
  bool other_enabled_meanwhile = true;
  form_.control("cmdOK").on_click = [&] {
    // The handler runs inside the modal loop, so this is the moment to see whether the other
    // window is disabled.
    other_enabled_meanwhile = IsWindowEnabled(other_.window());
    form_.Hide();
  };
  form_.control("cmdCancel").on_click = [&] { form_.Unload(); };
  form_.Load();
  PostClick("cmdOK");
  form_.ShowModal();
  EXPECT_FALSE(other_enabled_meanwhile);
  EXPECT_TRUE(IsWindowEnabled(other_.window()));
  EXPECT_TRUE(form_.loaded());
  EXPECT_FALSE(form_.visible());
  EXPECT_FALSE(form_.modal());

  // Hide left the form loaded, so the button still has its window and the second click can be
  // posted without another Load. This time the handler unloads the form, which must end the loop
  // as well.
  PostClick("cmdCancel");
  form_.ShowModal();
  EXPECT_FALSE(form_.loaded());
  EXPECT_TRUE(IsWindowEnabled(other_.window()));
}

TEST_F(ModalTest, AFailureInAClickHandlerEndsTheLoopAndComesOutOfShowModal) {
  other_.Show();
  form_.control("cmdOK").on_click = [] { throw platform::SetupError(42, "the handler failed"); };
  form_.Load();
  PostClick("cmdOK");
  // Both the number and the text have to arrive unchanged, so the exception is caught here and
  // looked into; EXPECT_THROW would check its type alone.
  try {
    form_.ShowModal();
    ADD_FAILURE() << "ShowModal returned";
  } catch (const platform::SetupError& failure) {
    EXPECT_EQ(failure.number(), 42);
    EXPECT_STREQ(failure.what(), "the handler failed");
  }
  EXPECT_FALSE(form_.visible());
  EXPECT_FALSE(form_.modal());
  EXPECT_TRUE(IsWindowEnabled(other_.window()));

  // Nothing of it is left over for the next show.
  form_.control("cmdOK").on_click = [&] { form_.Hide(); };
  PostClick("cmdOK");
  form_.ShowModal();
  EXPECT_FALSE(form_.visible());
}

TEST_F(ModalTest, AFailureInAModelessFormComesOutOfTheNextCallThatHandlesMessages) {
  // A plain runtime_error is thrown, so failures are not carried out for SetupError alone.
  form_.control("cmdOK").on_click = [] { throw std::runtime_error("modeless failure"); };
  form_.Show();
  PostClick("cmdOK");
  // The failure is delivered once: the first DoEvents throws it, and the next finds nothing.
  EXPECT_THROW(DoEvents(), std::runtime_error);
  EXPECT_NO_THROW(DoEvents());

  SendMessageA(Window("cmdOK"), BM_CLICK, 0, 0);  // handled at once; the failure waits
  // No handler would ever hide this form, so ShowModal ends only because it hands over the waiting
  // failure, and it must not leave the form on the screen.
  EXPECT_THROW(other_.ShowModal(), std::runtime_error);
  EXPECT_FALSE(other_.visible());
}

class AutomationTest : public FormsTest {
 protected:
  // The form is shown because values and presses are refused for hidden controls. Adding the items
  // fires no handler, so events_ is still empty when a test begins.
  void SetUp() override {
    for (const char* name : {"cmdOK", "chkFull", "lstGroups", "cboProtocol"})
      form_.control(name).on_click = [this, name] { events_.push_back(std::string(name) + " click"); };
    form_.control("txtPath").on_change = [this] { events_.push_back("txtPath change"); };
    form_.Show();
    for (const char* item : {"Tools", "Accessories"}) {
      form_.control("lstGroups").AddItem(item);
      form_.control("cboProtocol").AddItem(item);
    }
  }

  std::vector<std::string> events_;
};

TEST_F(AutomationTest, TheFormIsSeenThroughItsInputControlsAndButtons) {
  // Labels, frames, images and shapes are left out, and the rest come in the order of the design.
  // chkInFrame is listed like the others, though it sits in a frame.
  EXPECT_THAT(form_.ControlNames(), ElementsAre("txtPath", "chkFull", "lstGroups", "cboProtocol",
                                                "chkInFrame", "cmdOK", "cmdCancel"));
  struct Kind {
    const char* name;
    const char* kind;
  } kinds[] = {{"lblPath", "label"},     {"txtPath", "textbox"},      {"chkFull", "checkbox"},
               {"lstGroups", "listbox"}, {"cboProtocol", "combobox"}, {"fraOptions", "frame"},
               {"imgIcon", "image"},     {"shpBox", "shape"},         {"cmdOK", "button"}};
  for (const Kind& k : kinds) EXPECT_EQ(form_.ControlKind(k.name), k.kind);
  EXPECT_EQ(form_.ControlValue("lblPath"), "&Path:");
  EXPECT_EQ(form_.ControlValue("chkFull"), "0");
  // A list with nothing chosen gives an empty value, even though it has items.
  EXPECT_EQ(form_.ControlValue("lstGroups"), "");
}

TEST_F(AutomationTest, ValuesAndPressesActAsAPersonWouldAndFireTheHandlers) {
  form_.SetControlValue("txtPath", "C:\\QUILLORA");
  form_.SetControlValue("chkFull", "1");
  form_.SetControlValue("chkFull", "1");  // as it is: nothing to click
  form_.SetControlValue("lstGroups", "Tools");
  form_.SetControlValue("cboProtocol", "Accessories");
  form_.Press("cmdOK");
  // Six calls give five events, because setting the check box to the value it already has is no
  // click.
  EXPECT_THAT(events_, ElementsAre("txtPath change", "chkFull click", "lstGroups click",
                                   "cboProtocol click", "cmdOK click"));
  EXPECT_EQ(form_.ControlValue("txtPath"), "C:\\QUILLORA");
  // Asks the real windows, not just the form's own account of them. "C:\QUILLORA" has 3 + 8 = 11
  // characters, within the limit of 12.
  EXPECT_EQ(GetWindowTextLengthA(Window("txtPath")), 11);
  EXPECT_EQ(SendMessageA(Window("chkFull"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(form_.ControlValue("lstGroups"), "Tools");
  EXPECT_EQ(form_.ControlValue("cboProtocol"), "Accessories");
}

TEST_F(AutomationTest, ValuesAControlCannotTakeAreRefusedAndSaySo) {
  // These two controls are later given values they could otherwise take, "1" and "Tools", so the
  // refusal can only come from their being disabled or hidden.
  form_.control("chkInFrame").SetEnabled(false);
  form_.control("cboProtocol").SetVisible(false);
  struct Case {
    const char* control;
    const char* value;
    const char* says;
  } cases[] = {
      {"txtNothing", "x", "no control named txtNothing"},
      {"chkFull", "2", "0 or 1"},
      {"lstGroups", "Games", "no item 'Games'"},
      {"txtPath", "C:\\A_LONGER_PATH", "at most 12 characters"},
      {"lblPath", "x", "takes no value"},
      {"cmdOK", "x", "is a button"},
      {"chkInFrame", "1", "is disabled"},
      {"cboProtocol", "Tools", "is hidden"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(FailureOf([&] { form_.SetControlValue(c.control, c.value); }), HasSubstr(c.says))
        << c.control;
  EXPECT_THAT(FailureOf([&] { form_.Press("lblPath"); }), HasSubstr("is not a button"));
  // Disabled only after the table, where cmdOK must be refused for being a button and not for
  // being disabled.
  form_.control("cmdOK").SetEnabled(false);
  EXPECT_THAT(FailureOf([&] { form_.Press("cmdOK"); }), HasSubstr("disabled"));
  EXPECT_THAT(FailureOf([&] { form_.ControlKind("cmdNothing"); }), HasSubstr("cmdNothing"));
  // None of the refused calls got as far as a handler.
  EXPECT_TRUE(events_.empty());
}

TEST_F(AutomationTest, AFailureOfAHandlerThatAValueFiresComesOutOfTheCall) {
  form_.control("txtPath").on_change = [] { throw platform::SetupError(5, "Change failed"); };
  EXPECT_THAT(FailureOf([&] { form_.SetControlValue("txtPath", "C:\\"); }), HasSubstr("Change failed"));
  form_.control("chkFull").on_click = [] { throw platform::SetupError(5, "Click failed"); };
  EXPECT_THAT(FailureOf([&] { form_.control("chkFull").SetValue(1); }), HasSubstr("Click failed"));
  EXPECT_NO_THROW(DoEvents());  // nothing is left pending
}

// A stand-in that writes down what it is asked and told, and acts as its test says.
class RecordingStandIn : public StandIn {
 public:
  RecordingStandIn() { SetStandIn(this); }
  ~RecordingStandIn() override { SetStandIn(nullptr); }

  // An empty answer leaves the box to a person; a value is the button to be pressed.
  std::optional<int> AnswerFor(const MessageBoxRequest& box) override {
    record.push_back("answer for " + box.title);
    return answer;
  }
  void Answered(const MessageBoxRequest& box, int given) override {
    record.push_back("answered " + box.title + " with " + std::to_string(given));
    answered_flags = box.flags;
  }
  bool ActOn(Form& form) override {
    record.push_back("act on " + form.name() + (form.visible() && form.modal() ? " shown" : " not shown"));
    return act ? act(form) : false;
  }
  void Pressed(Form& form, const std::string& button) override {
    record.push_back("pressed " + button + " of " + form.name());
  }
  unsigned DisplayMilliseconds() const override { return display_milliseconds; }

  unsigned display_milliseconds = kDefaultDisplayMilliseconds;
  std::optional<int> answer;
  std::function<bool(Form&)> act;
  std::vector<std::string> record;
  unsigned answered_flags = 0;
};

TEST_F(ModalTest, TheStandInActsOnAModalFormAndHearsOfAPersonsPresses) {
  RecordingStandIn stand_in;
  form_.control("cmdCancel").on_click = [&] {
    stand_in.record.push_back("cmdCancel click");
    form_.Hide();
  };
  form_.Load();
  PostClick("cmdCancel");  // the person, once the stand-in has left the form to them
  form_.ShowModal();
  EXPECT_THAT(stand_in.record, ElementsAre("act on frmTest shown", "pressed cmdCancel of frmTest",
                                           "cmdCancel click"));

  // A press that leaves the form waiting: the stand-in is asked again.
  stand_in.record.clear();
  int presses = 0;
  form_.control("cmdOK").on_click = [&] {
    if (++presses == 2) form_.Hide();
  };
  stand_in.act = [](Form& form) {
    form.Press("cmdOK");
    return true;
  };
  form_.ShowModal();
  EXPECT_THAT(stand_in.record, ElementsAre("act on frmTest shown", "act on frmTest shown"));
  EXPECT_EQ(presses, 2);
}

TEST_F(ModalTest, AFailureOfTheStandInsPressComesOutOfShowModal) {
  RecordingStandIn stand_in;
  form_.control("cmdOK").on_click = [] { throw platform::SetupError(7, "no more answers"); };
  // The handler's failure travels through Press and ActOn before it leaves ShowModal, and the form
  // must still be hidden and the other window enabled again.
  stand_in.act = [](Form& form) {
    form.Press("cmdOK");
    return true;
  };
  other_.Show();
  EXPECT_THROW(form_.ShowModal(), platform::SetupError);
  EXPECT_FALSE(form_.visible());
  EXPECT_TRUE(IsWindowEnabled(other_.window()));
}

// Well above the default, so that only the stand-in's own time can keep them up this long.
TEST_F(ModalTest, ABoxAndAFormStayUpForTheStandInsDisplayTime) {
  RecordingStandIn stand_in;
  stand_in.display_milliseconds = 700;
  stand_in.answer = IDNO;
  DWORD started = GetTickCount();
  EXPECT_EQ(ShowMessageBox("Are you sure you want to Exit?", "Setup", MB_YESNO), IDNO);
  // The limit is 50 ms below the 700 asked for, because GetTickCount advances in coarse steps.
  // Unsigned subtraction stays right even if the counter wraps in between.
  EXPECT_GE(GetTickCount() - started, 650u);

  form_.control("cmdOK").on_click = [&] { form_.Hide(); };
  DWORD acted = 0;
  stand_in.act = [&](Form& form) {
    acted = GetTickCount();
    form.Press("cmdOK");
    return true;
  };
  started = GetTickCount();
  form_.ShowModal();
  EXPECT_THAT(stand_in.record,
              ElementsAre("answer for Setup", "answered Setup with 7", "act on frmTest shown"));
  EXPECT_GE(acted - started, 650u);
}

TEST(MessageBoxTest, AStandInsAnswerPressesTheRealBox) {
  RecordingStandIn stand_in;
  stand_in.answer = IDNO;
  DWORD started = GetTickCount();
  int answer = ShowMessageBox("Are you sure you want to Exit?", "Quillora Rirovoz Setup",
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(answer, IDNO);  // the real box ends only when one of its buttons is pressed
  EXPECT_GE(GetTickCount() - started, 150u);  // it stayed up to be seen
  EXPECT_THAT(stand_in.record, ElementsAre("answer for Quillora Rirovoz Setup",
                                           "answered Quillora Rirovoz Setup with 7"));
  EXPECT_EQ(stand_in.answered_flags, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
}

TEST(MessageBoxTest, WithoutTheStandInsAnswerAPersonAnswersAndTheStandInHearsIt) {
  RecordingStandIn stand_in;
  testing_support::ScriptedMessageBoxes person({IDRETRY});
  EXPECT_EQ(ShowMessageBox("Cannot read drive A:", "Setup", MB_RETRYCANCEL), IDRETRY);
  ASSERT_EQ(person.shown().size(), 1u);
  // The real box is given MB_TASKMODAL on top of the caller's flags.
  EXPECT_EQ(person.shown()[0].flags, static_cast<UINT>(MB_RETRYCANCEL | MB_TASKMODAL));
  EXPECT_THAT(stand_in.record, ElementsAre("answer for Setup", "answered Setup with 4"));
}

TEST(MessageBoxTest, AnAnswerThatIsNoButtonOfTheBoxIsRefused) {
  RecordingStandIn stand_in;
  // A box with MB_OK has no Yes button. The answer is checked before anything is displayed, which
  // is why the list of shown boxes stays empty.
  stand_in.answer = IDYES;
  testing_support::ScriptedMessageBoxes person;
  EXPECT_THAT(FailureOf([] { ShowMessageBox("Setup was completed successfully.", "Setup", MB_OK); }),
              HasSubstr("no button"));
  EXPECT_TRUE(person.shown().empty());
}

class DrawingTest : public ::testing::Test {
 protected:
  // Both pictures are 1500 by 750 twips, that is 100 by 50 pixels, and are drawn on in pixels, so
  // drawing coordinates match those PixelOf reads.
  static ControlDescription Picture(const char* name, int top, bool auto_redraw) {
    return {.type = ControlType::kPictureBox, .name = name, .left = 150, .top = top,
            .width = 1500, .height = 750, .back_colour = kWhite,
            .drawing = {.scale_mode = ScaleMode::kPixels, .auto_redraw = auto_redraw}};
  }

  // The window handle is fetched after Show, when the picture has its window.
  void SetUp() override {
    form_.Show();
    kept_window_ = form_.control("picKept").window();
  }

  Form form_{{.name = "frmDrawing",
              .width = 4000,
              .height = 3000,
              .controls = {Picture("picKept", 150, true), Picture("picPlain", 1200, false)}}};
  // Bound while the fixture is constructed, so this member has to stay declared after form_.
  Surface& kept_ = form_.control("picKept").picture();
  HWND kept_window_ = nullptr;
};

TEST_F(DrawingTest, NotXorDrawingTwiceRestoresThePixels) {
  // This mode writes NOT (pen XOR screen). For the blue channel on white, 128 XOR 255 is 127 and
  // its complement is 128, so the pen colour appears; the second time 128 XOR 128 is 0 and the
  // complement is 255, white again.
  kept_.SetDrawMode(DrawMode::kNotXorPen);
  kept_.FilledBox(0, 0, 49, 29, kDarkBlue);
  kept_.Line(0, 40, 90, 40, kDarkBlue);
  kept_.Refresh();
  // Both corners belong to the box: pixel 49 is filled and 50 is not.
  EXPECT_EQ(PixelOf(kept_window_, 49, 29), kDarkBlue);  // white turns dark blue under the bar
  EXPECT_EQ(PixelOf(kept_window_, 50, 29), kWhite);
  EXPECT_EQ(PixelOf(kept_window_, 10, 40), kDarkBlue);
  kept_.FilledBox(0, 0, 49, 29, kDarkBlue);
  kept_.Line(0, 40, 90, 40, kDarkBlue);
  kept_.Refresh();
  EXPECT_EQ(PixelOf(kept_window_, 10, 10), kWhite);
  EXPECT_EQ(PixelOf(kept_window_, 49, 29), kWhite);
  EXPECT_EQ(PixelOf(kept_window_, 10, 40), kWhite);

  // In the ordinary mode a second drawing changes nothing, so the restoring above is due to the
  // mode.
  kept_.SetDrawMode(DrawMode::kCopyPen);
  kept_.FilledBox(0, 0, 9, 9, kDarkBlue);
  kept_.FilledBox(0, 0, 9, 9, kDarkBlue);
  kept_.Refresh();
  EXPECT_EQ(PixelOf(kept_window_, 5, 5), kDarkBlue);
}

TEST_F(DrawingTest, AutoRedrawKeepsTheDrawingWhenTheWindowIsPaintedAgain) {
  Surface& plain = form_.control("picPlain").picture();
  HWND plain_window = form_.control("picPlain").window();
  kept_.FilledBox(10, 10, 30, 30, kDarkBlue);
  plain.FilledBox(10, 10, 30, 30, kDarkBlue);
  // Without auto-redraw the drawing goes straight to the window and can be read with no Refresh.
  EXPECT_EQ(PixelOf(plain_window, 20, 20), kDarkBlue);
  for (HWND window : {kept_window_, plain_window}) {
    // TRUE asks for the background to be erased, and UpdateWindow has the painting done at once,
    // so the pixels can be read right after it.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  }
  EXPECT_EQ(PixelOf(kept_window_, 20, 20), kDarkBlue);
  EXPECT_EQ(PixelOf(plain_window, 20, 20), kWhite);
  kept_.Cls();
  kept_.Refresh();
  EXPECT_EQ(PixelOf(kept_window_, 20, 20), kWhite);
}

TEST_F(DrawingTest, ABoxHasItsBorderAndIsFilledAsTheFillStyleSays) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  kept_.Box(10, 10, 20, 20, kDarkBlue);  // transparent inside
  // Fill style and colour stay set for later boxes, so the third box is filled red as well. The
  // first was drawn before them and keeps its white inside.
  kept_.SetFillStyle(FillStyle::kSolid);
  kept_.SetFillColour(kRed);
  kept_.Box(30, 10, 40, 20, kDarkBlue);
  kept_.SetDrawStyle(DrawStyle::kInvisible);
  kept_.Box(50, 10, 60, 20, kDarkBlue);  // no border: the fill reaches both corners
  kept_.Refresh();
  struct Pixel {
    int x, y;
    // Borders include the far corner: 20, 20 is blue and 21, 21 is not. With the border invisible
    // the fill covers the same area, up to 60, 20 but not 61.
    COLORREF colour;
  } pixels[] = {{10, 10, kDarkBlue}, {20, 20, kDarkBlue}, {21, 21, kWhite}, {15, 15, kWhite},
                {30, 15, kDarkBlue}, {35, 15, kRed},     {40, 20, kDarkBlue}, {50, 10, kRed},
                {60, 20, kRed},      {61, 20, kWhite}};
  for (const Pixel& p : pixels) EXPECT_EQ(PixelOf(kept_window_, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(DrawingTest, TextIsPrintedAtItsPlaceInItsColour) {
  // White must come from the letters alone, so the picture turns black first. The count outside
  // can be 0 only if the new back colour also replaces the white already there.
  kept_.SetBackColour(RGB(0, 0, 0));
  kept_.Print(4, 4, "Setup", kWhite);
  kept_.Refresh();
  int width = static_cast<int>(kept_.TextWidth("Setup")), height = static_cast<int>(kept_.TextHeight("Setup"));
  int white_inside = 0, white_outside = 0;
  // Covers the whole picture, 100 by 50 pixels. The text may fill columns 4 to 4 + width - 1 and
  // the matching rows; some white there is enough, as the letter shapes are not checked.
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 50; ++y) {
      bool inside = x >= 4 && x < 4 + width && y >= 4 && y < 4 + height;
      if (PixelOf(kept_window_, x, y) == kWhite) ++(inside ? white_inside : white_outside);
    }
  EXPECT_GT(white_inside, 10);
  EXPECT_EQ(white_outside, 0);
}

class ListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The subdirectories are made before the form is shown, so they exist whenever the directory
    // list reads the disk.
    CreateDirectoryA((directory_ / "alpha").c_str(), nullptr);
    CreateDirectoryA((directory_ / "beta").c_str(), nullptr);
    // The handlers read the value back from the form, so a record also shows that the new value is
    // in place by the time on_change runs.
    form_.control("drvDrives").on_change = [this] { events_.push_back("drive " + form_.ControlValue("drvDrives")); };
    form_.control("dirDirs").on_change = [this] { events_.push_back("path " + form_.ControlValue("dirDirs")); };
    form_.Show();
  }

  testing_support::TempDirectory directory_;
  Form form_{{.name = "frmPath",
              .width = 6000,
              .height = 4700,
              .controls = {{.type = ControlType::kDirList, .name = "dirDirs", .left = 204,
                            .top = 204, .width = 3510, .height = 1605},
                           {.type = ControlType::kDriveList, .name = "drvDrives", .left = 216,
                            .top = 2140, .width = 3510, .height = 315}}}};
  std::vector<std::string> events_;
};

TEST_F(ListsTest, TheDriveListChoosesAmongTheDrives) {
  Control& drives = form_.control("drvDrives");
  std::vector<std::string> items;
  for (int i = 0; i < drives.ItemCount(); ++i) items.push_back(drives.Item(i));
  EXPECT_THAT(items, ::testing::IsSupersetOf({"c:", "z:"}));
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof current, current);
  std::string current_drive{static_cast<char>(std::tolower(current[0])), ':'};
  EXPECT_EQ(form_.ControlValue("drvDrives"), current_drive);
  std::string other = current_drive == "c:" ? "z:" : "c:";
  // Given in capitals and with a backslash, such as "Z:\", the drive must still be found and reads
  // back as "z:".
  form_.SetControlValue("drvDrives", static_cast<char>(std::toupper(other[0])) + std::string(":\\"));
  EXPECT_EQ(form_.ControlValue("drvDrives"), other);
  EXPECT_THAT(FailureOf([&] { form_.SetControlValue("drvDrives", "q:"); }), HasSubstr("q: is not in"));
  // Neither the initial choice of the current drive nor the refused one fires a change.
  EXPECT_THAT(events_, ElementsAre("drive " + other));
}

TEST_F(ListsTest, TheDirectoryListShowsThePathAndOpensASubdirectoryOnDoubleClick) {
  // The directory's path ends in a separator, which the list's value leaves out.
  std::string path = directory_.path().substr(0, directory_.path().size() - 1);
  form_.SetControlValue("dirDirs", directory_.path());
  EXPECT_EQ(form_.ControlValue("dirDirs"), path);
  Control& list = form_.control("dirDirs");
  // At least the root, the directory itself and its two subdirectories are listed. The root comes
  // first, as the three characters of the form "C:\", and the subdirectories come last in
  // alphabetical order.
  ASSERT_GE(list.ItemCount(), 4);
  EXPECT_EQ(list.Item(0), path.substr(0, 3));
  EXPECT_THAT(list.Item(list.ItemCount() - 1), ::testing::EndsWith("beta"));
  EXPECT_THAT(list.Item(list.ItemCount() - 2), ::testing::EndsWith("alpha"));

  HWND window = list.window();
  RECT item;
  SendMessageA(window, LB_GETITEMRECT, list.ItemCount() - 1, reinterpret_cast<LPARAM>(&item));
  LPARAM at = MAKELPARAM(item.left + 20, item.top + 2);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(window, WM_LBUTTONUP, 0, at);
  SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(window, WM_LBUTTONUP, 0, at);
  // The whole double click on beta gives a single change, to the opened subdirectory; the click
  // that is part of it opens nothing by itself.
  EXPECT_THAT(events_, ElementsAre("path " + path, "path " + path + "\\beta"));
  try {
    form_.SetControlValue("dirDirs", directory_ / "gamma");
    ADD_FAILURE() << "a missing directory was taken";
  } catch (const platform::SetupError& failure) {
    EXPECT_EQ(failure.number(), platform::kErrorPathNotFound);
  }
}

}  // namespace
}  // namespace forms
