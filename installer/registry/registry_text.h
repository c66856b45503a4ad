#pragma once
// The registry layer's names and texts, with no Windows dependency: the hives' names, the
// open-key table that gives every handle the installer opened its full name from the hive
// down, and the paths and log fields of a key to create.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace registry {

// A registry handle as a number. The predefined hives have the values Windows gives them
// (sign-extended 32-bit constants, as the Windows headers define them).
using KeyHandle = std::uintptr_t;

constexpr KeyHandle HiveHandle(std::int32_t value) {
  return static_cast<KeyHandle>(static_cast<std::intptr_t>(value));
}
inline constexpr KeyHandle kClassesRoot = HiveHandle(INT32_MIN);  // 0x80000000
inline constexpr KeyHandle kCurrentUser = HiveHandle(INT32_MIN + 1);
inline constexpr KeyHandle kLocalMachine = HiveHandle(INT32_MIN + 2);
inline constexpr KeyHandle kUsers = HiveHandle(INT32_MIN + 3);

// The key below HKEY_LOCAL_MACHINE where Windows keeps its own settings.
inline constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
std::string CurrentVersionKey();
// Below it, the system's list of removable programs: one subkey per uninstall entry.
inline constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// In an uninstall entry of the installer's: the placed log's size (REG_DWORD) and digest
// (REG_SZ, content_digest.h) when the installer closed it, which the removal program checks.
inline constexpr char kInstallLogSizeValue[] = "InstallLogSize";
inline constexpr char kInstallLogDigestValue[] = "InstallLogDigest";

struct OpenKey {
  KeyHandle handle = 0;
  std::string full_name;  // the hive's name, then every level below it, joined by backslashes
};

// State of the registry layer for the whole run. Entries are only added or updated: a closed
// handle keeps its entry until Windows hands the same value out again for another key.
struct RegistryState {
  std::vector<OpenKey> open_keys;
};

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_USERS" for the
// four hives; empty for any other handle.
std::string RegistryHiveName(KeyHandle handle);

// Index of the handle's entry in the open-key table, or -1.
int FindOpenKey(const RegistryState& state, KeyHandle handle);

void RememberOpenKey(RegistryState& state, KeyHandle handle, const std::string& full_name);

// The hive's name for a hive, else the name the table holds for the handle, else empty.
std::string RegistryKeyName(const RegistryState& state, KeyHandle handle);

// The full name of a key below a parent: the parent's name, a backslash and the path.
std::string ChildKeyName(const std::string& parent_name, const std::string& path);

// A key to create below a parent: the key is taken as present or shared, the subkey as this
// installation's own.
struct KeyCreation {
  std::string path;           // key, or key + "\" + subkey
  std::string logged_subkey;  // the subkey without one leading backslash; empty: not logged
};
// Nothing for an empty key, which is never created.
std::optional<KeyCreation> PlanKeyCreation(const std::string& key, const std::string& subkey);

}  // namespace registry
