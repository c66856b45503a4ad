#include "installer/messages/dialog_helpers.h"

#include <windows.h>

#include <cmath>

#include "installer/platform/forms.h"
#include "installer/session/messages.h"

namespace messages {
namespace {

constexpr double kUpperPartOfScreen = 0.85;
constexpr int kEtchedLineGap = 20;
constexpr int kEtchedLineOverhang = 5;

long Rounded(double value) { return std::lround(value); }

}  // namespace

ScreenPlace CentredPlace(double screen_width, double screen_height, double width, double height) {
  // On a screen of 15360 by 11520 a window of 5340 by 900 gets left 7680 - 2670 = 5010 and top
  // 9792 / 2 - 450 = 4446.
  return ScreenPlace{static_cast<int>(Rounded(screen_width) / 2 - Rounded(width) / 2),
                     static_cast<int>(Rounded(screen_height * kUpperPartOfScreen) / 2 -
                                      Rounded(height) / 2)};
}

void CentreForm(session::Session& session, forms::Form& form) {
  session::SetBusyPointer(session, forms::kHourglassPointer);
  ScreenPlace place = CentredPlace(forms::ScreenWidthTwips(), forms::ScreenHeightTwips(),
                                   form.width(), form.height());
  form.Move(place.left, place.top);
  // Pairs with the hourglass request above; leaving early between the two would keep the request
  // open.
  session::SetBusyPointer(session, forms::kDefaultPointer);
}

void LetTheUserExit(session::Session& session, forms::Form& dialog,
                    const std::string& exit_button) {
  auto exit_by_user = [&session, &dialog] {
    session::QuitSetup(session, &dialog, session::kExitUserQuit);
  };
  dialog.control(exit_button).on_click = exit_by_user;
  dialog.on_query_unload = [exit_by_user](int mode, bool& cancel) {
    if (mode == forms::kUnloadByProgram) return;
    cancel = true;
    exit_by_user();
  };
}

void DrawEtchedLine(forms::Form& form, int x, int y, int length) {
  forms::Surface& surface = form.drawing();
  surface.Line(x, y, x + length, y, GetSysColor(COLOR_BTNSHADOW));
  surface.Line(x + length + kEtchedLineOverhang, y + kEtchedLineGap, x - kEtchedLineOverhang,
               y + kEtchedLineGap, GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace messages
