// The installer's entry: make the setup object and load the background form, whose Load
// event is the main sequence. The sequence ends the process through QuitSetup.

#include <windows.h>

#include <exception>

#include "installer/driver/background_form.h"
#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/driver/unattended_run.h"
#include "installer/platform/windows_services.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Setup setup;
  driver::BackgroundForm background(setup);
  setup.background = &background;
  driver::StartUnattendedRun(setup);
  try {
    background.Load();
  } catch (const std::exception& failure) {
    // Only a failure inside the sequence's own failure handler gets here.
    platform::Services().MessageBoxA(nullptr, failure.what(), "Setup", MB_OK | MB_ICONSTOP);
    driver::QuitSetup(setup, &background, driver::kExitFailure);
  }
  // The sequence never returns; should it ever, the installation did not finish.
  driver::QuitSetup(setup, &background, driver::kExitFailure);
  return driver::kExitFailure;
}
