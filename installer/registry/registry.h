#pragma once
// Every registry read and write of the installer. Keys are known by their full names from the
// hive down (the open-key table, registry_text.h), so that the "RegKey" and "RegValue"
// actions in the install log name exactly what the removal program has to undo.
//
// Reads, opens, closes, deletes and enumerations fail silently (false or the Windows code).
// Creating a key and writing a value show message 462 on failure and abort their log action;
// the caller decides whether to go on.

#include <windows.h>

#include <cstdint>
#include <string>

#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/registry/registry_text.h"
#include "installer/session/session.h"

namespace registry {

inline KeyHandle HandleValue(HKEY key) { return reinterpret_cast<KeyHandle>(key); }

// Keys are closed through the services table like every other registry call, so a test sees
// and can fail the close too. The hives are never closed.
struct ServicesKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static bool IsValid(HKEY key) {
    return key != nullptr && RegistryHiveName(HandleValue(key)).empty();
  }
  static void Close(HKEY key) { platform::Services().RegCloseKey(key); }
};
// A key this layer opened or created; closed when it goes out of scope.
using RegistryKey = platform::UniqueOwner<HKEY, ServicesKeyTraits>;

// The name of a hive or of a key opened through this layer; empty for any other handle.
std::string RegistryKeyName(const RegistryState& registry, HKEY key);

// Opens parent\path (nothing logged); on failure the key is left as it was. An empty path is
// refused: Windows would answer with the parent's own handle, which the caller does not own.
bool OpenRegistryKey(RegistryState& registry, HKEY parent, const std::string& path,
                     RegistryKey& key);

// Creates (or opens) parent\key\subkey. When the subkey is not empty a "RegKey" action
// records it as this installation's own, below the key that is taken as already there.
bool CreateRegistryKey(session::Session& session, RegistryState& registry, HKEY parent,
                       const std::string& key, const std::string& subkey, RegistryKey& created);

// Closes the key now and tells whether Windows closed it; false for a key not open.
bool CloseRegistryKey(RegistryKey& key);

// Deletes parent\path, which must have no subkeys. An empty path, which Windows takes as the
// parent itself, is refused.
bool DeleteRegistryKey(HKEY parent, const std::string& path);

// The name of the subkey at the index; answers the Windows code: 0 found, 259 no more.
LONG EnumRegistryKey(HKEY key, DWORD index, std::string& name);

// An empty value name stands for the key's default value. Only REG_SZ values read as text.
bool QueryRegistryString(HKEY key, const std::string& value_name, std::string& text);
// A REG_DWORD, a REG_BINARY of exactly 4 bytes, or a REG_SZ of at most three characters
// (the value must fit 4 bytes) read as a number, rounded: RegistryNumberOf
// (registry_number.h), with which the removal program reads shared-file counts too.
bool QueryRegistryNumber(HKEY key, const std::string& value_name, std::int32_t& number);

// With log true, a "RegValue" action records the value.
bool SetRegistryString(session::Session& session, RegistryState& registry, HKEY key,
                       const std::string& value_name, const std::string& text, bool log = true);
bool SetRegistryNumber(session::Session& session, RegistryState& registry, HKEY key,
                       const std::string& value_name, std::int32_t number, bool log = true);

// Records the application's executable under "App Paths" (with the Windows 95-style shell
// only), so that the shell can start it by name with its own search path.
void RegisterAppPath(session::Session& session, RegistryState& registry,
                     const std::string& exe_name, const std::string& directory,
                     const std::string& path_value);

}  // namespace registry
