#include "installer/registration/registration.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <variant>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/installlog/install_log.h"
#include "installer/messages/messages.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/registration/quote_path.h"
#include "installer/registration/reg_file.h"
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

// A registry file that cannot be merged ends the installation.
void EndUnregistered(Setup& setup, const std::string& text) {
  messages::ShowLoggedMessage(setup, text, MB_OK | MB_ICONEXCLAMATION, setup.driver.setup_title);
  driver::QuitSetup(setup, setup.background, driver::kExitFailure);
}

// Registry files are read whole; one this large is no registry file a product ships.
constexpr DWORD kLargestRegistryFile = 16 * 1024 * 1024;

// The file's bytes; nothing, with why_not saying why, when they cannot be had.
std::optional<std::string> ReadRegistryFile(const std::string& path, std::string& why_not) {
  platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  auto failed = [&](DWORD error) {
    why_not = "it cannot be read (" + platform::SystemErrorText(error) + ")";
    return std::nullopt;
  };
  if (!file) return failed(GetLastError());
  std::string bytes;
  char block[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block, sizeof block, &got, nullptr)) return failed(GetLastError());
    if (got == 0) return bytes;
    bytes.append(block, got);
    if (bytes.size() > kLargestRegistryFile) {
      why_not = "it is too large to be a registry file";
      return std::nullopt;
    }
  }
}

// What the file will change; nothing, with why_not saying why, when that cannot be told.
std::optional<RegFileChanges> ChangesOf(const std::string& path, std::string& why_not) {
  std::optional<std::string> bytes = ReadRegistryFile(path, why_not);
  if (!bytes) return std::nullopt;
  std::variant<RegFileChanges, RegFileError> read = ParseRegFile(*bytes);
  if (const RegFileError* error = std::get_if<RegFileError>(&read)) {
    why_not = "line " + std::to_string(error->line) + " of it cannot be read: " + error->reason;
    return std::nullopt;
  }
  return std::get<RegFileChanges>(std::move(read));
}

// Every key and value the file will touch becomes an action of its own, so that the log
// writer takes its before-image (a KEY image for each level of a key's path, a VALUE image
// with the old type and data) before the registry editor runs. Each action is committed as
// soon as it is opened: kept open around the merge, they would nest one inside the next, and
// the exit routine would abort them should anything end the installation meanwhile, after
// which an uninstall would skip them although the merge may have happened. A committed action
// whose change never came is harmless to undo: its before-image says what is there.
void LogRegistryFileChanges(Setup& setup, const std::string& path, const RegFileChanges& changes) {
  for (const RegFileKey& key : changes.keys) {
    if (!key.path.empty()) {
      installlog::NewLogAction(setup, installlog::kRegKey,
                               installlog::ActionData(key.hive, key.path));
      installlog::CommitLogAction(setup);
    }
    for (const std::string& value : key.values) {
      installlog::NewLogAction(setup, installlog::kRegValue,
                               installlog::ActionData(key.FullName(), value));
      installlog::CommitLogAction(setup);
    }
  }
  // A before-image holds one key, not a subtree: what a deleted key held is not on record.
  for (const std::string& deleted : changes.deleted_keys)
    installlog::WriteLogWarning(setup, "The registry file '" + path + "' deletes the key '" +
                                           deleted +
                                           "'; removing the application cannot put it back.");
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
    EndUnregistered(setup, messages::LoadMessage(kRegistryFileNotFound, {{"|1", path}}));
    return;
  }
  std::string why_not;
  std::optional<RegFileChanges> changes = ChangesOf(path, why_not);
  if (!changes) {
    // Merged all the same, the file would change what the install log does not know of, and
    // neither a rollback nor an uninstall could take it back.
    EndUnregistered(setup,
                    "The file '" + path + "' could not be registered because " + why_not +
                        ". The setup disks need correcting: please tell the supplier of this "
                        "product.");
    return;
  }
  LogRegistryFileChanges(setup, path, *changes);
  // The registry editor tells nothing of what it did, so its failures are not reported.
  try {
    platform::Toolkit().SyncShell("REGEDIT /S " + setupinfo::ShortPathOf(path),
                                  kMinimisedNotActivated);
  } catch (const platform::SetupError&) {
  }
  RepaintBackground(setup);
}

}  // namespace registration
