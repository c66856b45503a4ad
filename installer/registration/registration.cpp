#include "installer/registration/registration.h"

#include <windows.h>

#include <utility>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/installlog/install_log.h"
#include "installer/messages/messages.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/registration/quote_path.h"
#include "installer/registration/remote_server.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace registration {
namespace {

constexpr int kRegistrationFailed = 2200;
constexpr int kUnexpectedRegistrationError = 2201;
constexpr int kRegistryFileNotFound = 468;

// SyncShell's answer for a program that could not be started.
constexpr long kNotStarted = 0;
// The registering programs work out of sight and leave the user's window active.
constexpr int kMinimisedNotActivated = SW_SHOWMINNOACTIVE;

// The message for a DLLSelfRegister result; 0 when the DLL registered itself.
int DllRegistrationMessage(long result) {
  switch (result) {
    case 0: return 0;
    case 2: return 2202;  // OLE could not be initialised
    case 3: return 2203;  // the DLL could not be loaded
    case 4: return 2204;  // no DllRegisterServer
    case 5: return 2205;  // DllRegisterServer failed
    default: return kUnexpectedRegistrationError;
  }
}

int AttemptDllRegistration(const std::string& path) {
  try {
    return DllRegistrationMessage(platform::Toolkit().DLLSelfRegister(path));
  } catch (const platform::SetupError&) {
    return kUnexpectedRegistrationError;
  }
}

// The background form is behind the programs that were run and has to be drawn again.
void RepaintBackground(Setup& setup) {
  if (setup.background) setup.background->Refresh();
}

bool HasExeExtension(const std::string& path) {
  std::string name = setupinfo::FileNamePart(path);
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && setupinfo::SameIgnoringCase(name.substr(dot + 1), "EXE");
}

void RegisterDll(Setup& setup, const std::string& path) {
  installlog::NewLogAction(setup, installlog::kDllSelfRegister, installlog::ActionData(path));
  for (;;) {
    int message = AttemptDllRegistration(path);
    if (message == 0) {
      installlog::CommitLogAction(setup);
      return;
    }
    installlog::WriteLogError(setup, messages::LoadMessage(message, {{"|1", path}}));
    for (;;) {
      int answer = messages::ShowLoggedMessage(
          setup, messages::LoadMessage(kRegistrationFailed, {{"|1", path}}),
          MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, setup.driver.setup_title);
      if (answer == IDRETRY) break;  // the action stays open for the next attempt
      if (answer == IDIGNORE) {
        installlog::AbortLogAction(setup);
        return;
      }
      // Abort, and a box that could not be shown: leaving is asked for, and when the user
      // declines, the failure is offered again.
      driver::QuitSetup(setup, setup.background, driver::kExitAbort);
    }
  }
}

// Executables and remote servers are judged only by whether the call failed: a program that
// ran but did not register itself counts as registered.
template <typename Registration>
void RegisterLogged(Setup& setup, const char* action_key, const std::string& path,
                    const Registration& registration) {
  installlog::NewLogAction(setup, action_key, installlog::ActionData(path));
  try {
    registration();
  } catch (const platform::SetupError& failure) {
    // The reason goes on record with the action it ends.
    installlog::WriteLogError(setup, failure.what());
    installlog::AbortLogAction(setup);
    return;
  }
  installlog::CommitLogAction(setup);
}

void RegisterEntry(Setup& setup, const RegistrationEntry& entry) {
  const std::string& kind = entry.register_kind;
  if (setupinfo::SameIgnoringCase(kind, kDllSelfRegister)) {
    RegisterDll(setup, entry.file);
  } else if (setupinfo::SameIgnoringCase(kind, kExeSelfRegister)) {
    if (HasExeExtension(entry.file))
      RegisterLogged(setup, installlog::kExeSelfRegister, entry.file,
                     [&] { RegisterExeServer(setup, entry.file); });
  } else if (setupinfo::SameIgnoringCase(kind, kRemoteServer)) {
    RegisterLogged(setup, installlog::kRemoteRegister, entry.file,
                   [&] { RegisterRemoteServer(setup, entry.file, entry); });
  } else {
    MergeRegFile(setup, kind);
  }
}

}  // namespace

void AddDeferredRegistration(Setup& setup, RegistrationEntry entry) {
  setup.registration.deferred.push_back(std::move(entry));
}

void RegisterDeferredFiles(Setup& setup) {
  // Taken out of the state first, so that the list is empty however the run ends and a
  // second call finds nothing to do.
  std::vector<RegistrationEntry> entries = std::exchange(setup.registration.deferred, {});
  for (const RegistrationEntry& entry : entries) RegisterEntry(setup, entry);
}

void RegisterExeServer(Setup& setup, const std::string& path) {
  long result = platform::Toolkit().SyncShell(QuotePathIfNeeded(path) + " /REGSERVER",
                                              kMinimisedNotActivated);
  RepaintBackground(setup);
  if (result == kNotStarted)
    throw platform::SetupError(platform::kErrorFileNotFound, "Could not start " + path);
}

void MergeRegFile(Setup& setup, const std::string& path) {
  if (!setupinfo::IsExistingFile(path)) {
    messages::ShowLoggedMessage(setup, messages::LoadMessage(kRegistryFileNotFound, {{"|1", path}}),
                                MB_OK | MB_ICONEXCLAMATION, setup.driver.setup_title);
    driver::QuitSetup(setup, setup.background, driver::kExitFailure);
    return;
  }
  // Merging is not logged and its failures are not reported: the registry editor tells
  // nothing of what it did.
  try {
    platform::Toolkit().SyncShell("REGEDIT /S " + setupinfo::ShortPathOf(path),
                                  kMinimisedNotActivated);
  } catch (const platform::SetupError&) {
  }
  RepaintBackground(setup);
}

}  // namespace registration
