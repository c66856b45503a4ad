// The installer's entry: make the setup object and load the background form, whose Load
// event is the main sequence. The sequence ends the process through QuitSetup.

#include <windows.h>

#include <exception>

#include "installer/driver/background_form.h"
#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/driver/unattended_run.h"
#include "installer/platform/forms.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Setup setup;
  driver::BackgroundForm background(setup);
  setup.session.background = &background;
  driver::StartUnattendedRun(setup);
  try {
    background.Load();
  } catch (const std::exception& failure) {
    // Only a failure inside the sequence's own failure handler gets here. The box goes through
    // the stand-in like every other, so an unattended run answers it too; should even the box
    // fail, the installation still ends as failed.
    try {
      forms::ShowMessageBox(failure.what(), "Setup", MB_OK | MB_ICONSTOP);
    } catch (const std::exception&) {
    }
    driver::QuitSetup(setup, &background, session::kExitFailure);
  }
  // The sequence never returns; should it ever, the installation did not finish.
  driver::QuitSetup(setup, &background, session::kExitFailure);
  return session::kExitFailure;
}
