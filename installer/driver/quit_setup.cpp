#include "installer/driver/quit_setup.h"

#include "installer/driver/setup.h"
#include "installer/installlog/install_log.h"
#include "installer/platform/forms.h"
#include "installer/platform/windows_services.h"

namespace driver {

void QuitSetup(Setup& setup, forms::Form* window, int code) {
  // The confirmations of codes 3 and 4, the closing messages and the start of the removal
  // program come with the exit routine's own work; until then the routine closes the log and
  // ends with the code.
  try {
    while (installlog::IsWithinLogAction()) installlog::AbortLogAction(setup);
    if (window && window != setup.background) window->Unload();
    installlog::DisableInstallLog(setup);
  } catch (const std::exception&) {
    // Every failure on the way out is swallowed: the program ends all the same.
  }
  if (setup.background) setup.background->Unload();
  platform::EndProgram(static_cast<UINT>(code));
}

}  // namespace driver
