/*
 * Builds and runs the dialog in which the user picks components and types the destination and
 * document directories. The constructor ties the check boxes together through their click
 * handlers, and RunOptionsDialog creates the form once, fills it and shows it modally. Continue
 * writes the typed text into two strings that the form holds by reference, checks the destination
 * and hides the form. RunOptionsDialog then reads the boxes, shows the dialog again while the
 * answers are incomplete, and at last copies the choices into ProductState.
 */
#include "installer/product/options_form.h"
#include "installer/product/product.h"

#include <cctype>

#include "installer/session/messages.h"
#include "installer/setupinfo/path_checks.h"

namespace product {
namespace {

// Control names serve as lookup keys for control(), so renaming one here means changing every
// lookup of it below.
forms::FormDescription OptionsDesign() {
  forms::FormDescription design;
  design.name = "frmOptions";
  design.width = 8490;
  design.height = 5550;
  // The interior: the buttons lie near the bottom, and this machine's title bar and frame
  // must not cover them.
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.show_in_taskbar = false;
  design.drawing.auto_redraw = true;
  // A control with a container is placed relative to that frame: "Install" at 120, 360 inside
  // Frame2 at 1320, 720 lands at 1440, 1080, level with TxtInstallDir. The text boxes and Browse
  // buttons name no container and use form coordinates, although they appear inside the frames.
  design.controls = {
      {.type = forms::ControlType::kImage, .name = "picInstall", .left = 120, .top = 240,
       .width = 960, .height = 900, .icon = forms::StandardIcon::kApplication},
      {.type = forms::ControlType::kLabel, .name = "Label1", .left = 1320, .top = 240,
       .width = 5775, .height = 495,
       .caption = "If you want to install Quillora Rirovoz in a diffrent directory and/or drive, "
                  "type the name of the directory."},
      {.type = forms::ControlType::kFrame, .name = "Frame2", .left = 1320, .top = 720,
       .width = 6135, .height = 975},
      {.type = forms::ControlType::kLabel, .name = "Install", .left = 120, .top = 360,
       .width = 855, .height = 255, .caption = "Install:", .container = "Frame2"},
      {.type = forms::ControlType::kTextBox, .name = "TxtInstallDir", .left = 2880, .top = 1080,
       .width = 3135, .height = 375},
      {.type = forms::ControlType::kButton, .name = "CmdBrowse", .left = 6240, .top = 1080,
       .width = 975, .height = 375, .caption = "Browse..."},
      {.type = forms::ControlType::kCheckBox, .name = "CheckFull", .left = 1440, .top = 1800,
       .width = 2295, .height = 375, .caption = "Install Quillora Rirovoz"},
      {.type = forms::ControlType::kCheckBox, .name = "CheckPersonal", .left = 1440, .top = 2400,
       .width = 3015, .height = 375, .caption = "Install Personal Quillora Rirovoz"},
      {.type = forms::ControlType::kCheckBox, .name = "CheckUpgradeMaker", .left = 5040,
       .top = 2520, .width = 2295, .height = 495, .caption = "Upgrade Maker", .visible = false},
      {.type = forms::ControlType::kCheckBox, .name = "CheckRivuVur", .left = 1440, .top = 3000,
       .width = 2415, .height = 495, .caption = "Install Zazuz Izor Udu"},
      {.type = forms::ControlType::kFrame, .name = "Frame1", .left = 1320, .top = 3600,
       .width = 6135, .height = 975},
      {.type = forms::ControlType::kLabel, .name = "Label4", .left = 120, .top = 360,
       .width = 1575, .height = 255, .caption = " Document Directory: ", .container = "Frame1"},
      {.type = forms::ControlType::kTextBox, .name = "TxtDocDir", .left = 3120, .top = 3960,
       .width = 2895, .height = 375},
      {.type = forms::ControlType::kButton, .name = "CmdBrowseDocDir", .left = 6240, .top = 3960,
       .width = 975, .height = 375, .caption = "Browse..."},
      {.type = forms::ControlType::kButton, .name = "CmdContinue", .left = 2040, .top = 4920,
       .width = 1575, .height = 375, .caption = "Continue", .is_default = true},
      {.type = forms::ControlType::kButton, .name = "cmdExit", .left = 4920, .top = 4920,
       .width = 1575, .height = 375, .caption = "Exit", .is_cancel = true},
  };
  return design;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Turns "C:\APP\" into "C:\APP". It drops whatever character is last without looking at it, so
// callers pass a path that ends with a backslash; empty text stays empty.
std::string WithoutLastCharacter(const std::string& text) {
  return text.empty() ? text : text.substr(0, text.size() - 1);
}

}  // namespace

// Both directories are kept as references, so the caller's strings must outlive the form.
OptionsForm::OptionsForm(session::Session& session, std::string& destination_directory,
                         std::string& document_directory, AskForDirectoryFunction ask_for_directory)
    : forms::Form(OptionsDesign()),
      session_(session),
      destination_directory_(destination_directory),
      document_directory_(document_directory),
      ask_for_directory_(std::move(ask_for_directory)) {
  control("CheckFull").on_click = [this] { EnableContinue(); };
  control("CheckPersonal").on_click = [this] {
    // Only clearing acts on the companion box; ticking CheckPersonal leaves CheckRivuVur as it is.
    if (control("CheckPersonal").value() == 0) control("CheckRivuVur").SetValue(0);
    EnableContinue();
  };
  // The companion comes with the personal edition, and goes with it.
  control("CheckRivuVur").on_click = [this] {
    // Unticking CheckRivuVur sets CheckPersonal to 0, and the Click rule of that box then updates
    // Continue, which is why EnableContinue is not called here.
    control("CheckPersonal").SetValue(control("CheckRivuVur").value());
  };
  control("CheckUpgradeMaker").on_click = [this] { EnableDocumentDirectory(); };
  control("CmdBrowse").on_click = [this] { BrowseForDestination(); };
  control("CmdBrowseDocDir").on_click = [this] { BrowseForDocumentDirectory(); };
  control("CmdContinue").on_click = [this] { ContinueIfUsable(); };
  control("cmdExit").on_click = [this] {
    session::QuitSetup(session_, this, session::kExitUserQuit);
  };
}

// Any value other than 1 counts as not checked.
bool OptionsForm::Checked(const char* box) const { return control(box).value() == 1; }

void OptionsForm::EnableContinue() {
  // CheckRivuVur needs no test of its own, because ticking it ticks CheckPersonal too.
  control("CmdContinue").SetEnabled(Checked("CheckFull") || Checked("CheckPersonal"));
}

void OptionsForm::EnableDocumentDirectory() {
  bool upgrade = control("CheckUpgradeMaker").value() != 0;
  control("TxtDocDir").SetEnabled(upgrade);
  control("CmdBrowseDocDir").SetEnabled(upgrade);
}

void OptionsForm::BrowseForDestination() {
  // The path dialog hands its choice back in the destination string itself, so the earlier value
  // is saved before the call.
  std::string remembered = destination_directory_;
  ask_for_directory_("D");
  if (session_.dialog_result != 1) return;
  control("TxtInstallDir").SetText(WithoutLastCharacter(destination_directory_));
  // The destination itself changes only on Continue.
  destination_directory_ = remembered;
}

void OptionsForm::BrowseForDocumentDirectory() {
  ask_for_directory_("");
  // The chosen path is read from the background form's Tag, so without that form there is nothing
  // to take over.
  if (session_.dialog_result != 1 || !session_.background) return;
  control("TxtDocDir").SetText(WithoutLastCharacter(session_.background->Tag));
}

// Takes over both directories and hides the form if the destination passes; otherwise the dialog
// stays open with the focus on the destination.
void OptionsForm::ContinueIfUsable() {
  if (Checked("CheckFull") || Checked("CheckPersonal")) {
    const std::string typed = control("TxtInstallDir").text();
    destination_directory_ = typed;
    document_directory_ = control("TxtDocDir").text();
    session::SetBusyPointer(session_, forms::kHourglassPointer);
    // A directory that is not there yet is usable: the question below offers to make it, and
    // the installation makes it. (Asked to exist, the check would refuse every new one.)
    std::string usable = setupinfo::ValidatePath(session_, typed, false, true);
    // Both refusals leave through here, so the hourglass never outlasts the checks.
    auto stay = [this] {
      control("TxtInstallDir").SetFocus();
      session::SetBusyPointer(session_, forms::kDefaultPointer);
    };
    if (usable.empty()) return stay();
    // A directory that the user agreed to in the path dialog is not asked about again.
    if (usable != typed && !setupinfo::ConfirmDestination(session_, usable)) return stay();
    session::SetBusyPointer(session_, forms::kDefaultPointer);
    // Replaces the typed text with the path as ValidatePath returned it.
    destination_directory_ = usable;
  }
  // Hiding ends the modal showing but keeps the form loaded, so RunOptionsDialog can still read
  // its boxes and text.
  Hide();
}

void RunOptionsDialog(session::Session& session, ProductState& product,
                      std::string& destination_directory, std::string& document_directory,
                      AskForDirectoryFunction ask_for_directory) {
  // Later calls reuse this form, which stays bound to the strings and the callback of the first
  // call.
  if (!product.options)
    product.options = std::make_shared<OptionsForm>(session, destination_directory,
                                                    document_directory, ask_for_directory);
  OptionsForm& form = *product.options;
  if (!form.loaded()) form.Load();
  form.SetCaption(session.application_title);
  // In this order: each box's Click rules run as its value changes.
  for (const char* box : {"CheckFull", "CheckPersonal", "CheckRivuVur", "CheckUpgradeMaker"})
    form.control(box).SetValue(1);
  form.control("TxtInstallDir").SetText(Upper(WithoutLastCharacter(destination_directory)));
  // Cuts the text at its first NUL; without one, find gives npos and substr keeps the whole
  // string.
  form.control("TxtDocDir").SetText(Upper(document_directory.substr(0, document_directory.find('\0'))));
  // Centres the form: on a screen 15360 twips wide, a form 8700 wide gets its left edge at 3330.
  form.Move((forms::ScreenWidthTwips() - form.width()) / 2,
            (forms::ScreenHeightTwips() - form.height()) / 2);
  form.ShowModal();
  // Closed with its close box, the dialog is unloaded: it comes back freshly loaded, unfilled.
  while ((!form.full() && !form.personal() && !form.rivuvur()) ||
         form.control("TxtDocDir").text().empty()) {
    // A form hidden by Continue, say with an empty document directory, is still loaded and
    // reappears with its entries.
    if (!form.loaded()) form.Load();
    form.ShowModal();
  }
  // Left until the loop is over, because clearing this box disables the document directory
  // controls.
  form.control("CheckUpgradeMaker").SetValue(0);
  // SaveProductSettings and CreateProductIcons read these copies rather than the form.
  product.check_full = form.full();
  product.check_personal = form.personal();
  product.check_rivuvur = form.rivuvur();
}

}  // namespace product
