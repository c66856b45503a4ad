/*
 * Wraps the Windows registry calls, made through the platform services table, and ties them to the
 * install log and the open-key table. Opening or creating a key stores its full name under its
 * handle, and later writes look that name up to label their log actions. A key must therefore be a
 * hive or come from this layer for its log entry to carry a name. Logged changes keep one order:
 * begin the action, make the Windows call, then commit, or show the failure and abort.
 */
#include "installer/registry/registry.h"

#include <cstring>

#include "installer/platform/registry_value.h"
#include "installer/registry/registry_number.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace registry {
namespace {

constexpr int kRegistryUpdateFailed = 462;
constexpr DWORD kSubkeyNameBufferSize = 300;

void ShowRegistryUpdateFailure(session::Session& session) {
  session::ShowLoggedMessage(session, session::LoadMessage(kRegistryUpdateFailed),
                             MB_OK | MB_ICONEXCLAMATION, session.setup_title);
}

// Shared by the text and number writers. With log false no action is begun, so none may be
// committed or aborted here: either call would then act on something this function did not start.
bool SetRegistryValue(session::Session& session, RegistryState& registry, HKEY key,
                      const std::string& value_name, DWORD type, const BYTE* data, DWORD size,
                      bool log) {
  if (log)
    session::NewLogAction(session, session::kRegValue,
                          session::ActionData(RegistryKeyName(registry, key), value_name));
  if (platform::Services().RegSetValueExA(key, value_name.c_str(), 0, type, data, size) !=
      ERROR_SUCCESS) {
    ShowRegistryUpdateFailure(session);
    if (log) session::AbortLogAction(session);
    return false;
  }
  if (log) session::CommitLogAction(session);
  return true;
}

}  // namespace

std::string RegistryKeyName(const RegistryState& registry, HKEY key) {
  return RegistryKeyName(registry, HandleValue(key));
}

bool OpenRegistryKey(RegistryState& registry, HKEY parent, const std::string& path,
                     RegistryKey& key) {
  if (path.empty()) return false;
  std::string parent_name = RegistryKeyName(registry, parent);
  // A separate owner receives the new handle, so a failure leaves the caller's key alone, and a
  // parent held by that same owner stays open until the child has been opened.
  RegistryKey opened;
  if (platform::Services().RegOpenKeyA(parent, path.c_str(), opened.put()) != ERROR_SUCCESS)
    return false;
  RememberOpenKey(registry, HandleValue(opened.get()), ChildKeyName(parent_name, path));
  key = std::move(opened);
  return true;
}

bool CreateRegistryKey(session::Session& session, RegistryState& registry, HKEY parent,
                       const std::string& key, const std::string& subkey, RegistryKey& created) {
  std::optional<KeyCreation> plan = PlanKeyCreation(key, subkey);
  if (!plan) return false;
  std::string parent_name = RegistryKeyName(registry, parent);
  bool logged = !plan->logged_subkey.empty();
  // The two log fields split the path at the point where this installation's part begins. Key
  // "SOFTWARE" and subkey "Demo\App" below HKEY_LOCAL_MACHINE log "HKEY_LOCAL_MACHINE\SOFTWARE"
  // and "Demo\App", while the key created is "SOFTWARE\Demo\App".
  if (logged)
    session::NewLogAction(session, session::kRegKey,
                          session::ActionData(ChildKeyName(parent_name, key), plan->logged_subkey));
  RegistryKey made;  // owned before anything else can fail
  if (platform::Services().RegCreateKeyA(parent, plan->path.c_str(), made.put()) != ERROR_SUCCESS) {
    ShowRegistryUpdateFailure(session);
    if (logged) session::AbortLogAction(session);
    return false;
  }
  if (logged) session::CommitLogAction(session);
  // Done only after success, when the handle is real; writes through this handle and keys created
  // below it take their logged names from this entry.
  RememberOpenKey(registry, HandleValue(made.get()), ChildKeyName(parent_name, plan->path));
  created = std::move(made);
  return true;
}

bool CloseRegistryKey(RegistryKey& key) {
  if (!key) return false;
  // Ownership is given up before the close, so the owner's destructor cannot close the same handle
  // a second time, even when Windows reports a failure here.
  return platform::Services().RegCloseKey(key.release()) == ERROR_SUCCESS;
}

bool DeleteRegistryKey(HKEY parent, const std::string& path) {
  // An empty path would name the parent itself.
  if (path.empty()) return false;
  return platform::Services().RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
}

LONG EnumRegistryKey(HKEY key, DWORD index, std::string& name) {
  // Filled with NULs, so the name comes out empty when the call writes nothing. The caller's name
  // is overwritten on failure too; only the returned code tells whether it counts.
  std::string buffer(kSubkeyNameBufferSize, '\0');
  LONG result = platform::Services().RegEnumKeyA(key, index, buffer.data(), kSubkeyNameBufferSize);
  name = text::TextBeforeNul(buffer);
  return result;
}

bool QueryRegistryString(HKEY key, const std::string& value_name, std::string& text) {
  return platform::QueryRegistryString(key, value_name, text,
                                       platform::Services().RegQueryValueExA) == ERROR_SUCCESS;
}

bool QueryRegistryNumber(HKEY key, const std::string& value_name, std::int32_t& number) {
  DWORD type = 0;
  std::string data;
  if (platform::QueryRegistryValue(key, value_name, type, data,
                                   platform::Services().RegQueryValueExA) != ERROR_SUCCESS)
    return false;
  // A value that exists but holds no readable number fails just like a missing one, and in both
  // cases the caller's number keeps its old content, so a default set beforehand survives.
  std::optional<std::int32_t> read = RegistryNumberOf(type, data);
  if (!read) return false;
  number = *read;
  return true;
}

bool SetRegistryString(session::Session& session, RegistryState& registry, HKEY key,
                       const std::string& value_name, const std::string& text, bool log) {
  // Refused before any action is begun, so a null key leaves no log entry and shows no message.
  if (key == nullptr) return false;
  // The size counts the closing NUL, which belongs to REG_SZ data: "abc" is written as 4 bytes,
  // and an empty text as 1.
  return SetRegistryValue(session, registry, key, value_name, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1), log);
}

bool SetRegistryNumber(session::Session& session, RegistryState& registry, HKEY key,
                       const std::string& value_name, std::int32_t number, bool log) {
  BYTE data[4];
  std::memcpy(data, &number, sizeof data);
  return SetRegistryValue(session, registry, key, value_name, REG_DWORD, data, sizeof data, log);
}

void RegisterAppPath(session::Session& session, RegistryState& registry,
                     const std::string& exe_name, const std::string& directory,
                     const std::string& path_value) {
  if (!text::HasNewShell()) return;
  std::string app_directory = directory;
  text::AddPathSeparator(app_directory);
  RegistryKey key;
  // Each step needs the one before it, and the first failure skips the rest. For "App.exe" in
  // "C:\Demo" the default value becomes "C:\Demo\App.exe"; "Path" is written only when there is a
  // search path. The "App Paths" part is passed as the subkey so that it is logged as this
  // installation's own.
  bool registered =
      CreateRegistryKey(session, registry, HKEY_LOCAL_MACHINE, CurrentVersionKey(),
                        "App Paths\\" + exe_name, key) &&
      SetRegistryString(session, registry, key.get(), "", app_directory + exe_name) &&
      (path_value.empty() || SetRegistryString(session, registry, key.get(), "Path", path_value));
  if (registered) {
    CloseRegistryKey(key);
    return;
  }
  ShowRegistryUpdateFailure(session);
}

}  // namespace registry
