/*
 * Describes the setup window as data, hooks its loading and closing, paints it, and passes dialog
 * requests on to the messages module. BackgroundDesign feeds the base form's constructor, and
 * setup_ is held by reference, so the Setup object must outlive the form. ShowBackground takes the
 * caption from the session's title, which must be set by then, and PaintBackground reads it back
 * as the text to draw. AskForDirectory stores its result in setup_info, which the main sequence
 * reads.
 */
#include "installer/driver/background_form.h"

#include <cmath>

#include "installer/driver/background_bands.h"
#include "installer/driver/main_sequence.h"
#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/messages/dialogs.h"

namespace driver {
namespace {

constexpr char kCustomisingNote[] =
    "The main sequence runs from this form's Load event; the texts of the dialogs are in the "
    "message table, and the files to install in SETUP.LST.";

constexpr COLORREF kTitleShadow = RGB(0, 0, 0);        // colour 0 of the 16-colour palette
constexpr COLORREF kTitleColour = RGB(255, 255, 255);  // colour 15, bright white

forms::FormDescription BackgroundDesign() {
  forms::FormDescription design;
  design.name = "frmSetup";
  design.caption = "Setup";
  design.border = forms::BorderStyle::kNone;
  design.maximised = true;
  design.show_in_taskbar = false;
  design.back_colour = RGB(0, 0, 0x40);  // &H00400000&, dark blue
  design.fore_colour = RGB(0, 0, 0);
  design.font = forms::Font{.name = "Times New Roman", .size = 24, .bold = true, .italic = true};
  design.control_font = forms::Font{.name = "MS Sans Serif", .size = 8.25};
  // PaintBackground relies on the pixel scale, because GradientBands counts in rows of pixels.
  design.drawing = {.scale_mode = forms::ScaleMode::kPixels, .auto_redraw = true,
                    .draw_style = forms::DrawStyle::kInvisible,
                    .fill_style = forms::FillStyle::kSolid};
  // Never shown. lblModify is a note for whoever adapts the setup to a product; lblDDE is the
  // client end of the installer's Program Manager conversation.
  design.controls = {
      {.type = forms::ControlType::kLabel, .name = "lblModify", .left = 15, .top = 15,
       .width = 7860, .height = 450, .caption = kCustomisingNote, .visible = false,
       .auto_size = true, .word_wrap = true, .border = true},
      {.type = forms::ControlType::kLabel, .name = groups::kDdeLabel, .left = 15, .top = 1515,
       .width = 4485, .height = 255, .caption = groups::kDdeLabelCaption, .visible = false,
       .auto_size = true, .border = true},
  };
  return design;
}

}  // namespace

BackgroundForm::BackgroundForm(Setup& setup) : forms::Form(BackgroundDesign()), setup_(setup) {
  // The handler captures this, so the form must stay at its address once built.
  on_load = [this] { RunMainSequence(setup_, *this); };
  // Closing goes through the program's own exit routine, never straight to the window.
  on_query_unload = [](int unload_mode, bool& cancel) {
    // Other unload modes pass, so the program can still close the form itself.
    if (unload_mode == forms::kUnloadByUser) cancel = true;
  };
}

void BackgroundForm::ShowBackground() {
  SetCaption(setup_.session.setup_title);
  Show();
  PaintBackground();
  Refresh();
}

void BackgroundForm::PaintBackground() {
  forms::Surface& surface = drawing();
  int width = static_cast<int>(std::lround(surface.ScaleWidth()));
  int height = static_cast<int>(std::lround(surface.ScaleHeight()));
  for (const GradientBand& band : GradientBands(width, height))
    surface.FilledBox(-1, band.top, band.right, band.bottom, RGB(0, 0, band.blue));
  // Drawn in this order so that the white text at 4 lies over the black copy at 8, four pixels
  // further right and down.
  surface.Print(8, 8, caption(), kTitleShadow);
  surface.Print(4, 4, caption(), kTitleColour);
}

void BackgroundForm::ShowWelcomeDialog() { messages::ShowWelcome(setup_.session); }

void BackgroundForm::AskForDirectory(const std::string& mode) {
  // The Tag carries the mode into the dialog and the path out of it, so it must be read before
  // another dialog uses it.
  Tag = mode;
  messages::ShowPathDialog(setup_.session, *this,
                           {.source = setup_.setup_info.source_directory,
                            .destination = setup_.setup_info.destination_directory,
                            .document = setup_.driver.document_directory});
  if (mode == "S") {
    setup_.setup_info.source_directory = Tag;
  } else if (setup_.session.dialog_result == 1) {
    setup_.setup_info.destination_directory = Tag;
  }
}

}  // namespace driver
