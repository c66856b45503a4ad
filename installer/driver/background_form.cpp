#include "installer/driver/background_form.h"

#include "installer/driver/main_sequence.h"
#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/messages/dialogs.h"

namespace driver {
namespace {

forms::FormDescription BackgroundDesign() {
  forms::FormDescription design;
  design.name = "frmSetup";
  design.caption = "Setup";
  design.border = forms::BorderStyle::kNone;
  design.maximised = true;
  design.show_in_taskbar = false;
  design.back_colour = RGB(0, 0, 0x40);  // &H00400000&, dark blue
  // Never shown: the client end of the installer's Program Manager conversation.
  design.controls = {{.type = forms::ControlType::kLabel, .name = groups::kDdeLabel,
                      .caption = groups::kDdeLabelCaption, .visible = false}};
  return design;
}

}  // namespace

BackgroundForm::BackgroundForm(Setup& setup) : forms::Form(BackgroundDesign()), setup_(setup) {
  on_load = [this] { RunMainSequence(setup_, *this); };
  // Closing goes through the program's own exit routine, never straight to the window.
  on_query_unload = [](int unload_mode, bool& cancel) {
    if (unload_mode == forms::kUnloadByUser) cancel = true;
  };
}

void BackgroundForm::ShowBackground() {
  SetCaption(setup_.session.setup_title);
  Show();
  PaintBackground();
  Refresh();
}

void BackgroundForm::PaintBackground() {}

void BackgroundForm::ShowWelcomeDialog() { messages::ShowWelcome(setup_.session); }

void BackgroundForm::AskForDirectory(const std::string& mode) {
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
