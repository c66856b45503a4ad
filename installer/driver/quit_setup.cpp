/*
 * Ends the run through a fixed chain of steps, each wrapped so that its failure cannot keep the
 * later ones from running. First comes the question whether to leave, the only point at which
 * control returns to the caller. Then open log actions are aborted, scratch files deleted and the
 * outcome shown. Only after logging is off is the placed log vouched for and, unless the run
 * succeeded, the removal program started. The background form is unloaded last, just before the
 * process ends with the exit code.
 */
#include "installer/driver/quit_setup.h"

#include <windows.h>

#include <exception>

#include "installer/driver/setup.h"
#include "installer/installlog/removal_command.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/windows_services.h"
#include "installer/session/box_styles.h"
#include "installer/session/install_log.h"
#include "installer/session/message_text.h"
#include "installer/session/messages.h"
#include "installer/session/own_texts.h"

namespace driver {
namespace {

constexpr char kAutomakerMergeFile[] = "trautomk.app";
constexpr int kExitConfirmation = 411;
constexpr int kInterrupted = 412;
constexpr int kRunAgainLater = 413;
constexpr int kNotComplete = 414;
constexpr int kNotCorrectlyInstalled = 415;
constexpr int kQuitThisSetup = 416;
constexpr int kCompleted = 417;
constexpr int kNotCompleted = 418;
constexpr int kCannotStartRemoval = 2013;
constexpr int kStartingRemoval = 2014;

// Every failure inside the exit routine is ignored and the next step runs.
template <typename Step>
void Ignoring(Step&& step) {
  // Only exceptions derived from std::exception are swallowed; another type would pass through and
  // skip the steps that follow.
  try {
    step();
  } catch (const std::exception&) {
  }
}

// True when the user confirms leaving; codes other than 3 and 4 need no confirmation.
bool ConfirmLeaving(Setup& setup, int code) {
  const std::string& twice = setup.session.two_line_feeds;
  // The answer is compared with No, so any other result of the box counts as consent to leave.
  if (code == session::kExitUserQuit)
    return session::ShowLoggedWarning(setup.session, session::LoadMessage(kExitConfirmation),
                                      session::kYesNoQuestionSecondDefault,
                                      setup.session.setup_title) != IDNO;
  if (code == session::kExitAbort)
    return session::ShowLoggedWarning(setup.session,
                                      session::LoadMessage(kNotComplete) + twice +
                                          session::LoadMessage(kNotCorrectlyInstalled) + twice +
                                          session::LoadMessage(kQuitThisSetup),
                                      session::kYesNoQuestionSecondDefault,
                                      setup.session.message_title) != IDNO;
  return true;
}

void ShowClosingMessage(Setup& setup, int code) {
  const session::MessagePairs title{{"|1", setup.session.application_title}};
  switch (code) {
    // The silent code drops only this message; the rest of the exit routine, the removal program
    // included, runs as for other codes.
    case session::kExitSilent:
      return;
    case session::kExitSuccess:
      session::ShowMessageBox(session::LoadMessage(kCompleted, title), 0,
                              setup.session.setup_title);
      return;
    case session::kExitFailure:
      session::ShowLoggedMessage(setup.session, session::LoadMessage(kNotCompleted, title),
                                 MB_OK | MB_ICONSTOP, setup.session.setup_title);
      return;
    default:
      // Both confirmed codes, user quit and abort, arrive here, as does any code without a case of
      // its own.
      session::ShowLoggedWarning(setup.session,
                                 session::LoadMessage(kInterrupted, title) +
                                     setup.session.two_line_feeds +
                                     session::LoadMessage(kRunAgainLater, title),
                                 MB_OK | MB_ICONSTOP, setup.session.setup_title);
  }
}

// The removal program undoes what the temporary log records; it waits for this process to end.
void StartRemovalProgram(Setup& setup, int code) {
  session::ShowMessageBox(session::LoadMessage(kStartingRemoval), MB_OK | MB_ICONINFORMATION,
                          setup.session.setup_title);
  // An empty text means that the program was started. A refused start and an exception both fill
  // it, so the two share one report below.
  std::string failure;
  try {
    std::string line =
        installlog::RemovalCommandLine(setup.log.removal_program_path, setup.log.temporary_log_path,
                                       installlog::RemovalErrorLevel(code), true);
    // GetLastError is read straight after the failed start, before another Windows call can
    // overwrite it.
    if (!platform::Services().StartProgram(line)) failure = platform::SystemErrorText(GetLastError());
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure.empty()) return;
  session::ShowLoggedMessage(
      setup.session,
      failure + setup.session.two_line_feeds + session::LoadMessage(kCannotStartRemoval),
      MB_OK | MB_ICONEXCLAMATION, setup.session.setup_title);
}

}  // namespace

void QuitSetup(Setup& setup, forms::Form* window, int code) {
  Ignoring([&] {
    // With no directory chosen yet, the bare file name would point into the current directory, so
    // nothing is deleted then.
    if (!setup.setup_info.destination_directory.empty())
      DeleteFileA((setup.setup_info.destination_directory + kAutomakerMergeFile).c_str());
  });
  // Starts as true so that a failure while asking lets the exit go on instead of leaving the user
  // in a run that cannot be ended.
  bool leave = true;
  Ignoring([&] { leave = ConfirmLeaving(setup, code); });
  if (!leave) return;

  // The whole loop is one guarded step: an abort that throws ends it, rather than being tried
  // again without end.
  Ignoring([&] {
    while (session::IsWithinLogAction()) session::AbortLogAction(setup.session);
  });
  Ignoring([&] {
    fileinstall::FileInstallState& files = setup.files;
    if (!files.temporary_name.empty()) DeleteFileA(files.temporary_name.c_str());
    if (files.assembly_file) {
      // The file object is let go before the delete, because Windows normally refuses to delete a
      // file that is still open.
      files.assembly_file.reset();
      DeleteFileA((setup.disk.temporary_directory + fileinstall::kScratchFileName).c_str());
    }
  });
  Ignoring([&] {
    // The background is spared here because it is refreshed behind the closing message and
    // unloaded at the end.
    if (window && window != setup.session.background) window->Unload();
  });
  Ignoring([&] {
    if (setup.session.background) setup.session.background->Refresh();
  });
  Ignoring([&] { ShowClosingMessage(setup, code); });
  // Must follow the closing message, which for most codes goes through the logging calls, and
  // precede the vouching and the removal program, which need a finished log.
  Ignoring([&] { session::DisableInstallLog(setup.session); });
  Ignoring([&] {
    // The removal program acts on the placed log only as the installer closed it.
    DWORD error = installlog::VouchForPlacedLog(setup.log);
    // The warning is kept for a successful run; otherwise the removal program works from the
    // temporary log, not the placed one.
    if (error != ERROR_SUCCESS && code == session::kExitSuccess)
      session::ShowMessageBox(session::FillPlaceholders(session::kCannotVouchForLogText,
                                                        {{"|1", setup.session.application_title},
                                                         {"|2", platform::SystemErrorText(error)}}),
                              MB_OK | MB_ICONEXCLAMATION, setup.session.setup_title);
  });
  Ignoring([&] {
    // A finished installation is never rolled back: the copies of what it replaced go.
    if (code == session::kExitSuccess) platform::Toolkit().DiscardBackups();
  });
  Ignoring([&] {
    // An empty path means that there is no removal program to start, and the run ends without
    // undoing anything through it.
    if (code != session::kExitSuccess && !setup.log.removal_program_path.empty())
      StartRemovalProgram(setup, code);
  });
  Ignoring([&] {
    if (setup.session.background) setup.session.background->Unload();
  });
  platform::EndProgram(static_cast<UINT>(code));
}

}  // namespace driver
