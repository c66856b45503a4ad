#include "installer/registration/registration.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <variant>

#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/registration/reg_file.h"
#include "installer/registration/remote_server.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"
#include "installer/text/quote_path.h"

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
void RepaintBackground(session::Session& session) {
  if (session.background) session.background->Refresh();
}

bool HasExeExtension(const std::string& path) {
  std::string name = text::FileNamePart(path);
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && text::SameIgnoringCase(name.substr(dot + 1), "EXE");
}

void RegisterDll(session::Session& session, const std::string& path) {
  session::NewLogAction(session, session::kDllSelfRegister, session::ActionData(path));
  for (;;) {
    int message = AttemptDllRegistration(path);
    if (message == 0) {
      session::CommitLogAction(session);
      return;
    }
    session::WriteLogError(session, session::LoadMessage(message, {{"|1", path}}));
    for (;;) {
      int answer = session::ShowLoggedMessage(
          session, session::LoadMessage(kRegistrationFailed, {{"|1", path}}),
          MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, session.setup_title);
      if (answer == IDRETRY) break;  // the action stays open for the next attempt
      if (answer == IDIGNORE) {
        session::AbortLogAction(session);
        return;
      }
      // Abort, and a box that could not be shown: leaving is asked for, and when the user
      // declines, the failure is offered again.
      session::QuitSetup(session, session.background, session::kExitAbort);
    }
  }
}

// Executables and remote servers are judged only by whether the call failed: a program that
// ran but did not register itself counts as registered.
template <typename Registration>
void RegisterLogged(session::Session& session, const char* action_key, const std::string& path,
                    const Registration& registration) {
  session::NewLogAction(session, action_key, session::ActionData(path));
  try {
    registration();
  } catch (const platform::SetupError& failure) {
    // The reason goes on record with the action it ends.
    session::WriteLogError(session, failure.what());
    session::AbortLogAction(session);
    return;
  }
  session::CommitLogAction(session);
}

void RegisterEntry(session::Session& session, RegistrationState& registration,
                   const setupinfo::SetupInfoState& setup_info, const RegistrationEntry& entry) {
  const std::string& kind = entry.register_kind;
  if (text::SameIgnoringCase(kind, kDllSelfRegister)) {
    RegisterDll(session, entry.file);
  } else if (text::SameIgnoringCase(kind, kExeSelfRegister)) {
    if (HasExeExtension(entry.file))
      RegisterLogged(session, session::kExeSelfRegister, entry.file,
                     [&] { RegisterExeServer(session, entry.file); });
  } else if (text::SameIgnoringCase(kind, kRemoteServer)) {
    RegisterLogged(session, session::kRemoteRegister, entry.file, [&] {
      RegisterRemoteServer(session, registration, setup_info, entry.file, entry);
    });
  } else {
    MergeRegFile(session, kind);
  }
}

// A registry file that cannot be merged ends the installation.
void EndUnregistered(session::Session& session, const std::string& text) {
  session::ShowLoggedMessage(session, text, MB_OK | MB_ICONEXCLAMATION, session.setup_title);
  session::QuitSetup(session, session.background, session::kExitFailure);
}

// Registry files are read whole; one this large is no registry file a product ships.
constexpr DWORD kLargestRegistryFile = 16 * 1024 * 1024;

// The file's bytes; nothing, with why_not saying why, when they cannot be had.
std::optional<std::string> ReadRegistryFile(const std::string& path, std::string& why_not) {
  std::string bytes;
  DWORD error = platform::ReadWholeFile(path, bytes, kLargestRegistryFile, FILE_SHARE_READ);
  if (error == ERROR_SUCCESS) return bytes;
  why_not = error == ERROR_BAD_FORMAT
                ? "it is too large to be a registry file"
                : "it cannot be read (" + platform::SystemErrorText(error) + ")";
  return std::nullopt;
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
// The value actions, so that what the merge wrote can be recorded once it has run.
std::vector<session::LoggedAction> LogRegistryFileChanges(session::Session& session,
                                                          const std::string& path,
                                                          const RegFileChanges& changes) {
  std::vector<session::LoggedAction> value_actions;
  for (const RegFileKey& key : changes.keys) {
    if (!key.path.empty()) {
      session::NewLogAction(session, session::kRegKey, session::ActionData(key.hive, key.path));
      session::CommitLogAction(session);
    }
    for (const std::string& value : key.values) {
      std::string data = session::ActionData(key.FullName(), value);
      session::NewLogAction(session, session::kRegValue, data);
      value_actions.push_back(session::LastLogAction(session::kRegValue, data));
      session::CommitLogAction(session);
    }
  }
  // A before-image holds one key, not a subtree: what a deleted key held is not on record.
  for (const std::string& deleted : changes.deleted_keys)
    session::WriteLogWarning(session, "The registry file '" + path + "' deletes the key '" +
                                          deleted +
                                          "'; removing the application cannot put it back.");
  return value_actions;
}

}  // namespace

void AddDeferredRegistration(RegistrationState& registration, RegistrationEntry entry) {
  registration.deferred.push_back(std::move(entry));
}

void RegisterDeferredFiles(session::Session& session, RegistrationState& registration,
                           const setupinfo::SetupInfoState& setup_info) {
  // Taken out of the state first, so that the list is empty however the run ends and a
  // second call finds nothing to do.
  std::vector<RegistrationEntry> entries = std::exchange(registration.deferred, {});
  for (const RegistrationEntry& entry : entries)
    RegisterEntry(session, registration, setup_info, entry);
}

void RegisterExeServer(session::Session& session, const std::string& path) {
  long result = platform::Toolkit().SyncShell(text::QuotePathIfNeeded(path) + " /REGSERVER",
                                              kMinimisedNotActivated);
  DWORD error = result == kNotStarted ? GetLastError() : ERROR_SUCCESS;
  RepaintBackground(session);
  if (result == kNotStarted)
    throw platform::SetupError(platform::kErrorFileNotFound, "Could not start " + path, error);
}

void MergeRegFile(session::Session& session, const std::string& path) {
  if (!text::IsExistingFile(path)) {
    EndUnregistered(session, session::LoadMessage(kRegistryFileNotFound, {{"|1", path}}));
    return;
  }
  std::string why_not;
  std::optional<RegFileChanges> changes = ChangesOf(path, why_not);
  if (!changes) {
    // Merged all the same, the file would change what the install log does not know of, and
    // neither a rollback nor an uninstall could take it back.
    EndUnregistered(session,
                    "The file '" + path + "' could not be registered because " + why_not +
                        ". The setup disks need correcting: please tell the supplier of this "
                        "product.");
    return;
  }
  std::vector<session::LoggedAction> value_actions =
      LogRegistryFileChanges(session, path, *changes);
  // The registry editor tells nothing of what it did, so its failures are not reported.
  try {
    platform::Toolkit().SyncShell("REGEDIT /S " + text::ShortPathOf(path), kMinimisedNotActivated);
  } catch (const platform::SetupError&) {
  }
  // What the merge left in each value is on record, for the removal program to compare with.
  for (const session::LoggedAction& action : value_actions)
    session::RecordInstalled(session, action);
  RepaintBackground(session);
}

}  // namespace registration
