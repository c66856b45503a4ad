#pragma once
// Reading a registry value whose size is not known beforehand: one query for its size, a
// second for its data.

#include <windows.h>

#include <functional>
#include <string>

namespace platform {

// A value query with RegQueryValueExA's parameters: the services table's entry, where the
// caller's reads go through that seam, or the API itself.
using RegistryValueQuery = std::function<LONG(HKEY key, LPCSTR name, LPDWORD reserved,
                                              LPDWORD type, LPBYTE data, LPDWORD size)>;

// The type and data of a value. ERROR_SUCCESS, or the registry's error (ERROR_FILE_NOT_FOUND
// for no such value), type and data then left as they were.
LONG QueryRegistryValue(HKEY key, const std::string& name, DWORD& type, std::string& data,
                        const RegistryValueQuery& query = ::RegQueryValueExA);

// The text of a REG_SZ value, up to its first NUL. ERROR_SUCCESS, the registry's error, or
// ERROR_UNSUPPORTED_TYPE for a value of another type, text then left as it was.
LONG QueryRegistryString(HKEY key, const std::string& name, std::string& text,
                         const RegistryValueQuery& query = ::RegQueryValueExA);

}  // namespace platform
