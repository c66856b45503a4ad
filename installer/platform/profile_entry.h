#pragma once
// The entries of profile (INI) files as the system's profile reader gives them: what the
// install log records of an entry before it is written, and what the removal program finds.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace platform {

// A read with GetPrivateProfileStringA's parameters: the services table's entry, where the
// caller's reads go through that seam, or the API itself.
using ProfileStringRead = std::function<DWORD(LPCSTR section, LPCSTR key, LPCSTR fallback,
                                              LPSTR buffer, DWORD size, LPCSTR file)>;

// The entry's whole value (not cut to the 254 characters the installer reads), or nothing when
// the file, the section or the key is not there. A key present with an empty value is there.
std::optional<std::string> ProfileEntryValue(
    const std::string& file, const std::string& section, const std::string& key,
    const ProfileStringRead& read = ::GetPrivateProfileStringA);

// True when a section of the file holds a key; false for a file of comments and empty
// sections only, and for a file that is not there.
bool ProfileFileHoldsEntries(const std::string& file,
                             const ProfileStringRead& read = ::GetPrivateProfileStringA);

}  // namespace platform
