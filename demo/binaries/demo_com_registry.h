#pragma once
// Writing and removing the demo's COM registration: a class whose server key (InprocServer32
// or LocalServer32) names the file's own path, and a ProgID that names the class.

#include <windows.h>

#include <iterator>
#include <string>

#include "demo/binaries/demo_com_keys.h"
#include "installer/platform/win_handles.h"

namespace demo_com {

inline bool WriteDefaultValue(const char* path, const std::string& value) {
  platform::UniqueRegKey key;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, path, key.put()) != ERROR_SUCCESS) return false;
  return RegSetValueExA(key.get(), "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// keys: deepest first (server key, class, ProgID's CLSID key, ProgID).
template <std::size_t N>
bool Register(const char* const (&keys)[N], const std::string& own_path, const char* clsid,
              const char* description) {
  return WriteDefaultValue(keys[0], own_path) && WriteDefaultValue(keys[1], description) &&
         WriteDefaultValue(keys[2], clsid) && WriteDefaultValue(keys[3], description);
}

// Windows NT deletes only keys without subkeys: deepest first.
template <std::size_t N>
bool Unregister(const char* const (&keys)[N]) {
  for (const char* path : keys) {
    LONG result = RegDeleteKeyA(HKEY_CLASSES_ROOT, path);
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return false;
  }
  return true;
}

}  // namespace demo_com
