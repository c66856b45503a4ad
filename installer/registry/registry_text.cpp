/*
 * Keeps the table from open handles to full key names, and builds the names and paths used for
 * logging and creating keys. A child's name is made from its parent's, so the parent has to be a
 * hive or already in the table; otherwise the child's name starts with a bare backslash.
 */
#include "installer/registry/registry_text.h"

namespace registry {

std::string CurrentVersionKey() { return kCurrentVersionKey; }

std::string RegistryHiveName(KeyHandle handle) {
  if (handle == kClassesRoot) return "HKEY_CLASSES_ROOT";
  if (handle == kCurrentUser) return "HKEY_CURRENT_USER";
  if (handle == kLocalMachine) return "HKEY_LOCAL_MACHINE";
  if (handle == kUsers) return "HKEY_USERS";
  return "";
}

int FindOpenKey(const RegistryState& state, KeyHandle handle) {
  for (std::size_t i = 0; i < state.open_keys.size(); ++i)
    if (state.open_keys[i].handle == handle) return static_cast<int>(i);
  return -1;
}

void RememberOpenKey(RegistryState& state, KeyHandle handle, const std::string& full_name) {
  int index = FindOpenKey(state, handle);
  // One entry per handle is the rule: the search stops at the first match, so a second entry for a
  // reused handle would stay hidden behind the outdated name.
  if (index < 0) {
    state.open_keys.push_back({handle, full_name});
    return;
  }
  state.open_keys[static_cast<std::size_t>(index)].full_name = full_name;
}

std::string RegistryKeyName(const RegistryState& state, KeyHandle handle) {
  std::string hive = RegistryHiveName(handle);
  if (!hive.empty()) return hive;
  int index = FindOpenKey(state, handle);
  return index < 0 ? "" : state.open_keys[static_cast<std::size_t>(index)].full_name;
}

std::string ChildKeyName(const std::string& parent_name, const std::string& path) {
  return parent_name + "\\" + path;
}

std::optional<KeyCreation> PlanKeyCreation(const std::string& key, const std::string& subkey) {
  if (key.empty()) return std::nullopt;
  // Only one leading backslash is dropped, so that joining does not double it: "SOFTWARE" and
  // "\App" give "SOFTWARE\App". A subkey of just "\" leaves nothing, and the plan is then the key
  // alone, unlogged.
  std::string own = !subkey.empty() && subkey.front() == '\\' ? subkey.substr(1) : subkey;
  return KeyCreation{own.empty() ? key : key + "\\" + own, own};
}

}  // namespace registry
