/*
 * Ties the session to this one object, which cannot be copied.
 */
#include "installer/driver/setup.h"

#include "installer/driver/quit_setup.h"

Setup::Setup() {
  session.status_window = &status_window;
  session.end_run = [this](forms::Form* window, int code) {
    driver::QuitSetup(*this, window, code);
  };
}
