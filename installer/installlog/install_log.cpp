/*
 * Passes logging calls to the toolkit and hands their results to CheckLogResult, where zero means
 * success. A failure is shown to the user and leads to QuitSetup, unless the call was a plain note
 * and the user chooses to go on. Two flags in setup.log carry state between nested calls: one
 * marks a report under way, the other ends the checking for good.
 */
#include "installer/installlog/install_log.h"

#include <windows.h>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/messages/messages.h"
#include "installer/platform/setup_toolkit.h"

namespace installlog {

std::string ActionData(const std::string& field) { return "\"" + field + "\""; }

std::string ActionData(const std::string& first, const std::string& second) {
  return ActionData(first) + ", " + ActionData(second);
}

void CheckLogResult(Setup& setup, long result, Severity severity) {
  if (result == 0 || setup.log.logging_abandoned) return;
  // The flag is still set, so this failure came from inside the report or the quitting started by
  // an outer call. Setting logging_abandoned first makes failures from the calls below return at
  // the top instead of recursing.
  if (setup.log.failure_in_progress) {
    // A logging failure while one is being reported: stop logging for good and end.
    setup.log.logging_abandoned = true;
    platform::Toolkit().DisableLogging();
    messages::ShowLoggedMessage(setup, messages::LoadMessage(messages::kUnexpectedError),
                                MB_ICONEXCLAMATION, setup.driver.setup_title);
    driver::QuitSetup(setup, setup.background, driver::kExitFailure);
    return;
  }
  setup.log.failure_in_progress = true;
  std::string text = messages::LoadMessage(messages::kUnexpectedError);
  if (severity == Severity::kMayGoOn) {
    int answer = messages::ShowMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION,
                                          setup.driver.setup_title);
    // Closing the box counts as Cancel, so only a plain OK goes on.
    if (answer != IDOK) driver::QuitSetup(setup, setup.copy_form, driver::kExitAbort);
  } else {
    messages::ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, setup.driver.setup_title);
    driver::QuitSetup(setup, setup.copy_form, driver::kExitAbort);
  }
  // Reached after OK, or if QuitSetup returns. Without the reset, the next separate failure would
  // be taken for a nested one and end logging.
  setup.log.failure_in_progress = false;
}

void NewLogAction(Setup& setup, const std::string& key, const std::string& data) {
  CheckLogResult(setup, platform::Toolkit().NewAction(key, data), Severity::kStop);
}

void CommitLogAction(Setup& setup) {
  CheckLogResult(setup, platform::Toolkit().CommitAction(), Severity::kStop);
}

void AbortLogAction(Setup& setup) {
  CheckLogResult(setup, platform::Toolkit().AbortAction(), Severity::kStop);
}

void TakeMissingBackups(Setup& setup) {
  CheckLogResult(setup, platform::Toolkit().TakeMissingBackups(), Severity::kStop);
}

void AddLogActionNote(Setup& setup, const std::string& text) {
  CheckLogResult(setup, platform::Toolkit().AddActionNote(text), Severity::kMayGoOn);
}

void WriteLogNote(Setup& setup, const std::string& text) {
  CheckLogResult(setup, platform::Toolkit().LogNote(text), Severity::kMayGoOn);
}

// Unlike a note, a warning that cannot be written gives the user no choice to go on.
void WriteLogWarning(Setup& setup, const std::string& text) {
  CheckLogResult(setup,
                 platform::Toolkit().LogWarning(messages::LoadMessage(messages::kLogWarningHeading),
                                                messages::LoadMessage(messages::kLogContextHeading),
                                                text),
                 Severity::kStop);
}

void WriteLogError(Setup& setup, const std::string& text) {
  CheckLogResult(setup,
                 platform::Toolkit().LogError(messages::LoadMessage(messages::kLogErrorHeading),
                                              messages::LoadMessage(messages::kLogContextHeading),
                                              text),
                 Severity::kStop);
}

void EnableInstallLog(Setup& setup, const std::string& path) {
  CheckLogResult(setup, platform::Toolkit().EnableLogging(path), Severity::kStop);
}

void DisableInstallLog(Setup& setup) {
  CheckLogResult(setup, platform::Toolkit().DisableLogging(), Severity::kStop);
}

// Not passed to CheckLogResult, because a nonzero value here is the answer yes and not an error
// code.
bool IsWithinLogAction() { return platform::Toolkit().fWithinAction() != 0; }

}  // namespace installlog
