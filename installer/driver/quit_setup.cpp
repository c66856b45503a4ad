#include "installer/driver/quit_setup.h"

#include <windows.h>

#include <exception>

#include "installer/driver/setup.h"
#include "installer/installlog/install_log.h"
#include "installer/installlog/removal_command.h"
#include "installer/messages/box_styles.h"
#include "installer/messages/messages.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/windows_services.h"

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
  try {
    step();
  } catch (const std::exception&) {
  }
}

// True when the user confirms leaving; codes other than 3 and 4 need no confirmation.
bool ConfirmLeaving(Setup& setup, int code) {
  const std::string& twice = setup.messages.two_line_feeds;
  if (code == kExitUserQuit)
    return messages::ShowLoggedWarning(setup, messages::LoadMessage(kExitConfirmation),
                                       messages::kYesNoQuestionSecondDefault,
                                       setup.driver.setup_title) != IDNO;
  if (code == kExitAbort)
    return messages::ShowLoggedWarning(
               setup,
               messages::LoadMessage(kNotComplete) + twice +
                   messages::LoadMessage(kNotCorrectlyInstalled) + twice +
                   messages::LoadMessage(kQuitThisSetup),
               messages::kYesNoQuestionSecondDefault, setup.messages.message_title) != IDNO;
  return true;
}

void ShowClosingMessage(Setup& setup, int code) {
  const messages::MessagePairs title{{"|1", setup.driver.application_title}};
  switch (code) {
    case kExitSilent:
      return;
    case kExitSuccess:
      messages::ShowMessageBox(messages::LoadMessage(kCompleted, title), 0, setup.driver.setup_title);
      return;
    case kExitFailure:
      messages::ShowLoggedMessage(setup, messages::LoadMessage(kNotCompleted, title),
                                  MB_OK | MB_ICONSTOP, setup.driver.setup_title);
      return;
    default:
      messages::ShowLoggedWarning(setup,
                                  messages::LoadMessage(kInterrupted, title) +
                                      setup.messages.two_line_feeds +
                                      messages::LoadMessage(kRunAgainLater, title),
                                  MB_OK | MB_ICONSTOP, setup.driver.setup_title);
  }
}

// The removal program undoes what the temporary log records; it waits for this process to end.
void StartRemovalProgram(Setup& setup, int code) {
  messages::ShowMessageBox(messages::LoadMessage(kStartingRemoval), MB_OK | MB_ICONINFORMATION,
                           setup.driver.setup_title);
  std::string failure;
  try {
    std::string line = installlog::RemovalCommandLine(setup.driver.removal_program_path,
                                                      setup.driver.temporary_log_path,
                                                      installlog::RemovalErrorLevel(code), true);
    if (!platform::Services().StartProgram(line)) failure = platform::SystemErrorText(GetLastError());
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure.empty()) return;
  messages::ShowLoggedMessage(
      setup, failure + setup.messages.two_line_feeds + messages::LoadMessage(kCannotStartRemoval),
      MB_OK | MB_ICONEXCLAMATION, setup.driver.setup_title);
}

}  // namespace

void QuitSetup(Setup& setup, forms::Form* window, int code) {
  DriverState& state = setup.driver;
  Ignoring([&] {
    if (!state.destination_directory.empty())
      DeleteFileA((state.destination_directory + kAutomakerMergeFile).c_str());
  });
  bool leave = true;
  Ignoring([&] { leave = ConfirmLeaving(setup, code); });
  if (!leave) return;

  Ignoring([&] {
    while (installlog::IsWithinLogAction()) installlog::AbortLogAction(setup);
  });
  Ignoring([&] {
    fileinstall::FileInstallState& files = setup.files;
    if (!files.temporary_name.empty()) DeleteFileA(files.temporary_name.c_str());
    if (files.assembly_file) {
      files.assembly_file.reset();
      DeleteFileA((setup.disk.temporary_directory + fileinstall::kScratchFileName).c_str());
    }
  });
  Ignoring([&] {
    if (window && window != setup.background) window->Unload();
  });
  Ignoring([&] {
    if (setup.background) setup.background->Refresh();
  });
  Ignoring([&] { ShowClosingMessage(setup, code); });
  Ignoring([&] { installlog::DisableInstallLog(setup); });
  Ignoring([&] {
    // A finished installation is never rolled back: the copies of what it replaced go.
    if (code == kExitSuccess) platform::Toolkit().DiscardBackups();
  });
  Ignoring([&] {
    if (code != kExitSuccess && !state.removal_program_path.empty()) StartRemovalProgram(setup, code);
  });
  Ignoring([&] {
    if (setup.background) setup.background->Unload();
  });
  platform::EndProgram(static_cast<UINT>(code));
}

}  // namespace driver
