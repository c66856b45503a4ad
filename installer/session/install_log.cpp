#include "installer/session/install_log.h"

#include <windows.h>

#include "installer/platform/setup_toolkit.h"
#include "installer/session/messages.h"

namespace session {
namespace {

// Message 507, after what the toolkit can tell of the failure: what it could not read.
std::string LogFailureMessage(const Session& session) {
  std::string text = LoadMessage(kUnexpectedError);
  std::string what = platform::Toolkit().LogFailureText();
  return what.empty() ? text : what + session.two_line_feeds + text;
}

}  // namespace

std::string ActionData(const std::string& field) { return "\"" + field + "\""; }

std::string ActionData(const std::string& first, const std::string& second) {
  return ActionData(first) + ", " + ActionData(second);
}

std::string ActionData(const std::string& first, const std::string& second,
                       const std::string& third) {
  return ActionData(first, second) + ", " + ActionData(third);
}

// Zero means success. The in-progress flag is up while the box is shown and the installation is
// being ended, because logging done in that time comes back here; a second failure then takes the
// short branch instead of opening box after box. Once logging is abandoned, later failures are
// ignored.
void CheckLogResult(Session& session, long result, Severity severity) {
  if (result == 0 || session.log.logging_abandoned) return;
  // Taken first: the next logging call, DisableLogging's included, tells of itself.
  std::string text = LogFailureMessage(session);
  if (session.log.failure_in_progress) {
    // A logging failure while one is being reported: stop logging for good and end.
    session.log.logging_abandoned = true;
    // The abandoned flag is already set, so a logging failure met while showing this message
    // returns at the top of this function. The result of switching off is not checked, as there is
    // nothing left to fall back on.
    platform::Toolkit().DisableLogging();
    ShowLoggedMessage(session, text, MB_ICONEXCLAMATION, session.setup_title);
    QuitSetup(session, session.background, kExitFailure);
    return;
  }
  session.log.failure_in_progress = true;
  // Severity decides whether the user has a choice: only OK goes on, while Cancel or any other
  // answer ends the installation. The box used here is the one that does not log, since logging
  // has just failed.
  if (severity == Severity::kMayGoOn) {
    int answer = ShowMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION, session.setup_title);
    if (answer != IDOK) QuitSetup(session, session.copy_form, kExitAbort);
  } else {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, session.setup_title);
    QuitSetup(session, session.copy_form, kExitAbort);
  }
  // Needed when the user chose to go on: with the flag left up, the next separate failure would be
  // taken for a nested one and end the installation.
  session.log.failure_in_progress = false;
}

void NewLogAction(Session& session, const std::string& key, const std::string& data) {
  CheckLogResult(session, platform::Toolkit().NewAction(key, data), Severity::kStop);
}

void NewLogActionBeforeInner(Session& session, const std::string& key, const std::string& data) {
  CheckLogResult(session, platform::Toolkit().NewActionBeforeInner(key, data), Severity::kStop);
}

void NewLogActionOnAbsentFile(Session& session, const std::string& key, const std::string& data) {
  CheckLogResult(session, platform::Toolkit().NewActionOnAbsentFile(key, data), Severity::kStop);
}

void CommitLogAction(Session& session) {
  CheckLogResult(session, platform::Toolkit().CommitAction(), Severity::kStop);
}

void AbortLogAction(Session& session) {
  CheckLogResult(session, platform::Toolkit().AbortAction(), Severity::kStop);
}

std::optional<bool> FileFoundBeforeLogAction(const std::string& path) {
  long found = platform::Toolkit().FileFoundBeforeAction(path);
  if (found < 0) return std::nullopt;
  return found != 0;
}

void TakeMissingBackups(Session& session) {
  CheckLogResult(session, platform::Toolkit().TakeMissingBackups(), Severity::kStop);
}

// The id is whatever the toolkit holds at the moment of the call, so call this before another
// action is begun. Key and data are the caller's own and are not compared with that action.
LoggedAction LastLogAction(const std::string& key, const std::string& data) {
  return {platform::Toolkit().LastActionId(), key, data};
}

void RecordInstalled(Session& session, const LoggedAction& action) {
  if (action.id == 0) return;  // logging was off: there is no action to record it for
  CheckLogResult(session, platform::Toolkit().RecordInstalled(action.id, action.key, action.data),
                 Severity::kStop);
}

// A note that cannot be written leaves the user the choice to go on, whereas a failed action,
// warning or error entry does not.
void AddLogActionNote(Session& session, const std::string& text) {
  CheckLogResult(session, platform::Toolkit().AddActionNote(text), Severity::kMayGoOn);
}

void WriteLogNote(Session& session, const std::string& text) {
  CheckLogResult(session, platform::Toolkit().LogNote(text), Severity::kMayGoOn);
}

void WriteLogWarning(Session& session, const std::string& text) {
  CheckLogResult(session,
                 platform::Toolkit().LogWarning(LoadMessage(kLogWarningHeading),
                                                LoadMessage(kLogContextHeading), text),
                 Severity::kStop);
}

void WriteLogError(Session& session, const std::string& text) {
  CheckLogResult(session,
                 platform::Toolkit().LogError(LoadMessage(kLogErrorHeading),
                                              LoadMessage(kLogContextHeading), text),
                 Severity::kStop);
}

void EnableInstallLog(Session& session, const std::string& path) {
  CheckLogResult(session, platform::Toolkit().EnableLogging(path), Severity::kStop);
}

void DisableInstallLog(Session& session) {
  CheckLogResult(session, platform::Toolkit().DisableLogging(), Severity::kStop);
}

bool IsWithinLogAction() { return platform::Toolkit().fWithinAction() != 0; }

}  // namespace session
