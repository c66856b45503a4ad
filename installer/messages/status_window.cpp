#include "installer/messages/status_window.h"

#include "installer/messages/dialog_helpers.h"

namespace messages {
namespace {

forms::FormDescription StatusWindowDesign() {
  forms::FormDescription design;
  design.name = "frmMessage";
  design.width = 5340;
  design.height = 900;
  design.border = forms::BorderStyle::kFixedDialog;
  design.title_bar = false;
  design.control_box = false;
  design.show_in_taskbar = false;
  design.font = forms::Font{.name = "MS Sans Serif", .size = 8.25, .bold = true};
  design.controls = {
      {.type = forms::ControlType::kImage, .name = "imgMsg", .left = 270, .top = 210,
       .width = 480, .height = 480, .icon = forms::StandardIcon::kInformation},
      {.type = forms::ControlType::kLabel, .name = "lblMsg", .left = 945, .top = 360,
       .width = 4110, .height = 195, .auto_size = true, .word_wrap = true},
  };
  return design;
}

}  // namespace

StatusWindow::StatusWindow() : forms::Form(StatusWindowDesign()) {}

void StatusWindow::ShowText(session::Session& session, const std::string& text) {
  Load();
  forms::Control& icon = control("imgMsg");
  forms::Control& label = control("lblMsg");
  label.SetText(text);  // the label grows downward as the text wraps

  // A vertical scale of twice the icon's height, or of the label's height and half an icon
  // when the label is taller; the icon and the label are centred on it.
  drawing().SetScaleMode(forms::ScaleMode::kTwips);
  double scale_height = icon.height() * 2;
  if (label.height() > scale_height) scale_height = label.height() + icon.height() / 2;
  drawing().SetScaleHeight(scale_height);
  icon.SetTop(scale_height / 2 - icon.height() / 2);
  label.SetTop(scale_height / 2 - label.height() / 2);

  CentreForm(session, *this);
  Show();
  Refresh();
}

}  // namespace messages
