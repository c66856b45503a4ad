#include "installer/fileinstall/copy_dialog.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "installer/fileinstall/copy_decisions.h"
#include "installer/messages/dialog_helpers.h"
#include "installer/platform/setup_error.h"
#include "installer/session/messages.h"

namespace fileinstall {
namespace {

constexpr int kCancelCaption = 705;
constexpr int kDestinationFileCaption = 706;

constexpr COLORREF kBarColour = RGB(0, 0, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

forms::FormDescription CopyDesign() {
  forms::FormDescription design;
  design.name = "frmCopy";
  design.width = 5910;
  design.height = 1830;
  // The controls are laid out to the interior: under a title bar of this machine's height the
  // Exit button must still show whole.
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.show_in_taskbar = false;
  design.font = forms::Font{.name = "MS Sans Serif", .size = 8.25, .bold = true};
  design.control_font = forms::Font{.name = "MS Sans Serif", .size = 8.25};
  design.controls = {
      {.type = forms::ControlType::kLabel, .name = "lblCopy", .left = 165, .top = 0,
       .width = 1500, .height = 195, .auto_size = true},
      {.type = forms::ControlType::kLabel, .name = "lblDestFile", .left = 168, .top = 300,
       .width = 5640, .height = 192},
      {.type = forms::ControlType::kPictureBox, .name = "picStatus", .left = 168, .top = 708,
       .width = 5592, .height = 384, .drawing = {.auto_redraw = true}},
      {.type = forms::ControlType::kButton, .name = "cmdExit", .left = 2085, .top = 1275,
       .width = 1665, .height = 420, .is_default = true, .is_cancel = true},
  };
  return design;
}

bool RepaintIsDue(const std::optional<std::uint32_t>& last_repaint_tick) {
  return !last_repaint_tick ||
         ::GetTickCount() - *last_repaint_tick >= kRepaintIntervalMilliseconds;
}

}  // namespace

CopyForm::CopyForm(session::Session& session) : forms::Form(CopyDesign()), session_(session) {
  on_load = [this] {
    control("cmdExit").SetText(session::LoadMessage(kCancelCaption));
    control("lblCopy").SetText(session::LoadMessage(kDestinationFileCaption));
    control("lblDestFile").SetText("");
    SetCaption(session_.setup_title);
  };
  control("cmdExit").on_click = [this] { ExitByUser(); };
  on_query_unload = [this](int mode, bool& cancel) {
    if (mode == forms::kUnloadByProgram) return;
    cancel = true;
    ExitByUser();
  };
}

void CopyForm::ExitByUser() { session::QuitSetup(session_, this, session::kExitUserQuit); }

void ShowCopyDialog(session::Session& session, CopyForm& dialog) {
  dialog.Load();
  messages::CentreForm(session, dialog);
  dialog.Show();
  session.copy_form = &dialog;
  dialog.Refresh();
  dialog.control("cmdExit").SetFocus();
}

void HideCopyDialog(session::Session& session) {
  forms::Form* dialog = session.copy_form;
  if (!dialog) return;
  session.copy_form = nullptr;
  dialog->Unload();
}

void UpdateProgressBar(session::Session& session, double fraction, bool exact) {
  if (!session.copy_form) return;
  forms::Surface& bar = session.copy_form->control("picStatus").picture();
  bar.SetForeColour(kBarColour);
  bar.SetBackColour(kWhite);  // which clears the bar drawn before
  std::string text = ProgressText(fraction, exact);
  double width = std::round(bar.TextWidth(text));
  double height = std::round(bar.TextHeight(text));
  double x = std::round(bar.ScaleWidth() / 2 - width / 2);
  double y = std::round(bar.ScaleHeight() / 2 - height / 2);
  bar.SetDrawMode(forms::DrawMode::kCopyPen);
  bar.FilledBox(x, y, x + width, y + height, kWhite);
  bar.Print(x, y, text, kBarColour);
  // Not-xor turns the white under the bar dark blue and the dark-blue digits on it white.
  bar.SetDrawMode(forms::DrawMode::kNotXorPen);
  double reach = ProgressBarWidth(bar.ScaleWidth(), fraction);
  if (reach > 0) bar.FilledBox(0, 0, reach, bar.ScaleHeight(), kBarColour);
  bar.Refresh();
}

void ShowFileBeingInstalled(session::Session& session,
                            const std::optional<std::uint32_t>& last_repaint_tick,
                            const std::string& path) {
  if (!session.copy_form) return;
  session.copy_form->control("lblDestFile").SetText(path);
  if (RepaintIsDue(last_repaint_tick)) session.copy_form->Refresh();
}

void UpdateProgressBarWhenDue(session::Session& session,
                              std::optional<std::uint32_t>& last_repaint_tick, double fraction) {
  if (!RepaintIsDue(last_repaint_tick)) return;
  try {
    UpdateProgressBar(session, fraction, false);
  } catch (const platform::SetupError&) {
  }
  last_repaint_tick = ::GetTickCount();
}

}  // namespace fileinstall
