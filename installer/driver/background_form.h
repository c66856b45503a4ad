#pragma once
// frmSetup, the full-screen background behind every dialog. Its Load event runs the main
// sequence.

#include <string>

#include "installer/platform/forms.h"

struct Setup;

namespace driver {

class BackgroundForm : public forms::Form {
 public:
  explicit BackgroundForm(Setup& setup);

  // Caption := setup title; show the form; paint it; refresh it.
  void ShowBackground();
  // The blue gradient over the whole form and the setup title at its top-left corner, white
  // over a black shadow; a long title runs off the right edge.
  void PaintBackground();
  void ShowWelcomeDialog();
  // Puts the mode in the Tag, shows the path dialog, and takes the chosen path from the Tag:
  // always for mode "S" (the source directory), for other modes only when the user confirmed.
  void AskForDirectory(const std::string& mode);

 private:
  Setup& setup_;
};

}  // namespace driver
