#include "installer/messages/welcome_form.h"

#include <cmath>

#include "installer/messages/dialog_helpers.h"
#include "installer/messages/dialogs.h"
#include "installer/session/messages.h"

namespace messages {
namespace {

constexpr int kWelcomeText = 200;
constexpr int kExitSetupCaption = 703;
constexpr int kOkCaption = 714;
constexpr int kFilesInUseText = 718;

// Gives the starting design only: LayOut supplies the texts, may widen the window, and moves the
// frame and both buttons sideways. The vertical positions of these three stay as given here.
forms::FormDescription WelcomeDesign() {
  forms::FormDescription design;
  design.name = "frmWelcome";
  design.width = 6435;
  design.height = 3255;
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.font = forms::Font{.name = "MS Sans Serif", .size = 8.25, .bold = true};
  design.control_font = forms::Font{.name = "MS Sans Serif", .size = 8.25};
  design.drawing.auto_redraw = true;
  design.controls = {
      {.type = forms::ControlType::kShape, .name = "shpWelcome", .left = 210, .top = 135,
       .width = 6015, .height = 2250, .border_width = 2},
      {.type = forms::ControlType::kImage, .name = "imgWelcome", .left = 630, .top = 330,
       .width = 480, .height = 480, .icon = forms::StandardIcon::kApplication},
      {.type = forms::ControlType::kLabel, .name = "lblWelcome", .left = 1305, .top = 330,
       .width = 4800, .height = 195, .auto_size = true, .word_wrap = true},
      {.type = forms::ControlType::kLabel, .name = "lblRunning", .left = 435, .top = 915,
       .width = 5535, .height = 195, .auto_size = true, .word_wrap = true},
      {.type = forms::ControlType::kButton, .name = "cmdOK", .left = 1470, .top = 2655,
       .width = 1440, .height = 420, .is_default = true},
      {.type = forms::ControlType::kButton, .name = "cmdExit", .left = 3705, .top = 2655,
       .width = 1440, .height = 420, .is_cancel = true},
  };
  return design;
}

}  // namespace

WelcomeForm::WelcomeForm(session::Session& session)
    : forms::Form(WelcomeDesign()), session_(session) {
  on_load = [this] { LayOut(); };
  control("cmdOK").on_click = [this] { Unload(); };
  LetTheUserExit(session_, *this, "cmdExit");
}

void WelcomeForm::LayOut() {
  forms::Control& ok = control("cmdOK");
  forms::Control& exit = control("cmdExit");
  forms::Control& frame = control("shpWelcome");
  exit.SetText(session::LoadMessage(kExitSetupCaption));
  ok.SetText(session::LoadMessage(kOkCaption));
  control("lblRunning").SetText(session::LoadMessage(kFilesInUseText));
  // Must precede the width calculation, which measures the caption.
  SetCaption(session_.setup_title);

  // A long title widens the window to the title and two buttons; it never gets narrower.
  double needed = std::round(drawing().TextWidth(caption()) + 2 * ok.width());
  // With buttons 1440 wide, a title 5000 wide needs 5000 + 2 * 1440 = 7880 and widens a window of
  // 6435.
  if (needed > width()) Resize(needed, height());

  control("lblWelcome")
      .SetText(session::LoadMessage(kWelcomeText, {{"|1", session_.application_title}}));

  // Read after the possible resize, since the frame and the buttons are centred on the final
  // width.
  int inner_width = static_cast<int>(drawing().ScaleWidth());
  frame.SetLeft((inner_width - static_cast<int>(frame.width())) / 2);
  // The two buttons as a pair, half a button apart.
  int pair = static_cast<int>(std::round(1.5 * ok.width() + exit.width()));
  // For an inner width of 6435 and buttons of 1440 the pair takes 3600: OK goes to 1417 and exit
  // to 1417 + 2160 = 3577, which leaves a gap of 720.
  ok.SetLeft((inner_width - pair) / 2);
  exit.SetLeft(ok.left() + 1.5 * ok.width());

  // Sticks out 50 beyond the frame on each side and starts half a button's height above the
  // buttons: 2655 - 210 = 2445, just below the frame's bottom edge at 2385.
  DrawEtchedLine(*this, static_cast<int>(frame.left()) - 50,
                 static_cast<int>(ok.top()) - static_cast<int>(ok.height()) / 2,
                 static_cast<int>(frame.width()) + 100);
  // Comes last because centring uses the window's final size.
  CentreForm(session_, *this);
}

void ShowWelcome(session::Session& session) {
  WelcomeForm welcome(session);
  welcome.ShowModal();
}

}  // namespace messages
