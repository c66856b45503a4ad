#include "installer/installlog/removal_handoff.h"

#include <cstdio>

#include "installer/installlog/removal_command.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/registry/registry.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace installlog {
namespace {

constexpr int kRemoveIconTitle = 454;
constexpr int kNoGroupForRemoveIcon = 508;
constexpr int kCannotRegisterRemoval = 455;
constexpr int kCannotMakeRemovalIcon = 456;
constexpr int kCannotCopyLog = 467;
constexpr int kLastPlacedLogNumber = 999;

constexpr char kPlacedLogName[] = "UNINST";
constexpr char kEntryPrefix[] = "UNINST #";
constexpr char kDisplayNameValue[] = "DisplayName";
constexpr char kUninstallStringValue[] = "UninstallString";

// "UNINST.LOG" when it is free, else the first free "UNINST.000" to "UNINST.999"; empty when
// every name is taken.
std::string FreePlacedLogName(const std::string& directory) {
  std::string plain = directory + kPlacedLogName + ".LOG";
  if (!text::IsExistingFile(plain)) return plain;
  for (int n = 0; n <= kLastPlacedLogNumber; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, ".%03d", n);
    std::string name = directory + kPlacedLogName + number;
    if (!text::IsExistingFile(name)) return name;
  }
  return "";
}

[[noreturn]] void EndWithMessage(session::Session& session, const std::string& text) {
  session::ShowLoggedMessage(session, text, MB_OK | MB_ICONEXCLAMATION, session.setup_title);
  session::QuitSetup(session, session.background, session::kExitFailure);
  platform::EndProgram(session::kExitFailure);
}

// The application title, made unique among the uninstall entries with the destination
// directory and then a number.
std::string UniqueDisplayName(registry::RegistryState& registry, HKEY uninstall_key,
                              const std::string& application_title,
                              const std::string& destination_directory) {
  std::string name = application_title;
  if (IsDisplayNameUnique(registry, uninstall_key, name)) return name;
  name += " (" + destination_directory + ")";
  if (IsDisplayNameUnique(registry, uninstall_key, name)) return name;
  for (int n = 3;; ++n) {
    std::string numbered = name + " #" + std::to_string(n);
    if (IsDisplayNameUnique(registry, uninstall_key, numbered)) return numbered;
  }
}

bool RegisterUninstallEntry(session::Session& session, InstallLogState& log,
                            registry::RegistryState& registry,
                            const std::string& destination_directory,
                            const std::string& command_line) {
  registry::RegistryKey uninstall;
  if (!registry::CreateRegistryKey(session, registry, HKEY_LOCAL_MACHINE, registry::kUninstallKey,
                                   "", uninstall))
    return false;
  std::string entry_name;
  for (int n = 1;; ++n) {
    entry_name = kEntryPrefix + std::to_string(n);
    registry::RegistryKey existing;
    if (!registry::OpenRegistryKey(registry, uninstall.get(), entry_name, existing)) break;
  }
  std::string display_name = UniqueDisplayName(registry, uninstall.get(), session.application_title,
                                               destination_directory);
  registry::RegistryKey entry;
  bool made =
      registry::CreateRegistryKey(session, registry, uninstall.get(), entry_name, "", entry);
  // The command line first: it names the log, so a removal from that log finds the entry
  // should the installer die before the display name is written.
  if (made &&
      registry::SetRegistryString(session, registry, entry.get(), kUninstallStringValue,
                                  command_line, false) &&
      registry::SetRegistryString(session, registry, entry.get(), kDisplayNameValue, display_name,
                                  false)) {
    log.uninstall_entry = entry_name;
    return true;
  }
  // A half-made entry would offer a removal that cannot work.
  if (made) {
    registry::CloseRegistryKey(entry);
    registry::DeleteRegistryKey(uninstall.get(), entry_name);
  }
  return false;
}

}  // namespace

bool IsDisplayNameUnique(registry::RegistryState& registry, HKEY uninstall_key,
                         const std::string& name) {
  std::string subkey;
  for (DWORD index = 0; registry::EnumRegistryKey(uninstall_key, index, subkey) == 0; ++index) {
    registry::RegistryKey entry;
    if (!registry::OpenRegistryKey(registry, uninstall_key, subkey, entry)) continue;
    std::string display_name;
    if (registry::QueryRegistryString(entry.get(), kDisplayNameValue, display_name) &&
        text::SameIgnoringCase(display_name, name))
      return false;
  }
  return true;
}

bool RegisterRemovalProgram(session::Session& session, InstallLogState& log,
                            registry::RegistryState& registry,
                            const std::string& destination_directory, RemoveIconPlace icon_place) {
  if (!text::HasNewShell() && !icon_place.group_made)
    EndWithMessage(session,
                   session::LoadMessage(kNoGroupForRemoveIcon, {{"|1", log.removal_program_path}}));
  try {
    std::string command_line =
        RemovalCommandLine(log.removal_program_path, log.temporary_log_path, kRemovalForLater);
    if (!text::HasNewShell()) {
      // A Program Manager command cannot carry the quotes a path with a blank would need: the
      // icon starts the program by its short path. The icon is on record once made; the entry,
      // which a failure deletes again, comes after it.
      std::string icon_command_line = RemovalCommandLine(
          text::ShortPathOf(log.removal_program_path), log.temporary_log_path, kRemovalForLater);
      groups::ProgManCreateItem(
          session, icon_place.groups, session.background, icon_command_line,
          session::LoadMessage(kRemoveIconTitle, {{"|1", session.application_title}}));
    }
    return RegisterUninstallEntry(session, log, registry, destination_directory, command_line);
  } catch (const platform::SetupError&) {
    return false;
  }
}

void PlaceRemovalLog(session::Session& session, InstallLogState& log,
                     registry::RegistryState& registry, const std::string& destination_directory,
                     RemoveIconPlace icon_place) {
  InstallLogState& state = log;
  std::string placed = FreePlacedLogName(destination_directory);
  auto fail_to_copy = [&] {
    EndWithMessage(session,
                   session::LoadMessage(kCannotCopyLog, {{"|1", state.temporary_log_path}}));
  };
  if (placed.empty()) fail_to_copy();
  // The placed log is a file like any other the installation makes: should the installer die
  // before the temporary log is gone, a removal from the temporary log takes it away too.
  session::NewLogAction(session, session::kPrivateFile, session::ActionData(placed));
  // A failed copy leaves no placed file, and a name taken meanwhile is somebody else's file:
  // nothing to delete then.
  if (!platform::CopyFileSharingWrites(state.temporary_log_path, placed,
                                       platform::CopyDurability::kFlushed)) {
    session::AbortLogAction(session);
    fail_to_copy();
  }
  // A copy that cannot be logged on is a failed copy too: logging stays on the temporary log.
  if (platform::Toolkit().EnableLogging(placed) != 0) {
    DeleteFileA(placed.c_str());
    session::AbortLogAction(session);
    fail_to_copy();
  }
  session::CommitLogAction(session);
  // The placed log is the whole journal from here on: should the registration fail, the
  // removal program started at the failed exit must read it, so that it also removes the
  // placed log (and with it the last file in a directory the installation made).
  DeleteFileA(state.temporary_log_path.c_str());
  state.temporary_log_path = placed;
  if (!RegisterRemovalProgram(session, state, registry, destination_directory, icon_place))
    EndWithMessage(session, session::LoadMessage(text::HasNewShell() ? kCannotRegisterRemoval
                                                                     : kCannotMakeRemovalIcon));
}

DWORD VouchForPlacedLog(const InstallLogState& log) {
  if (log.uninstall_entry.empty()) return ERROR_SUCCESS;
  // Read through in pieces: the log of a big installation is megabytes.
  std::optional<platform::FileDigest> placed =
      platform::DigestOfFile(log.temporary_log_path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!placed) return platform::LastErrorOr(ERROR_READ_FAULT);
  // The uninstall entry is the installation's own, on record in the log: it is written here
  // directly, as logging is off, and goes with the log.
  platform::UniqueRegKey entry;
  std::string path = std::string(registry::kUninstallKey) + "\\" + log.uninstall_entry;
  LONG result = platform::Services().RegOpenKeyA(HKEY_LOCAL_MACHINE, path.c_str(), entry.put());
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  DWORD size = static_cast<DWORD>(placed->size);
  const std::string& digest = placed->digest;
  result =
      platform::Services().RegSetValueExA(entry.get(), registry::kInstallLogSizeValue, 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&size), sizeof size);
  if (result == ERROR_SUCCESS)
    result = platform::Services().RegSetValueExA(
        entry.get(), registry::kInstallLogDigestValue, 0, REG_SZ,
        reinterpret_cast<const BYTE*>(digest.c_str()), static_cast<DWORD>(digest.size() + 1));
  return static_cast<DWORD>(result);
}

}  // namespace installlog
