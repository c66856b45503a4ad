#pragma once
// Reading single values of profile (INI) files, the setup information file above all, and
// merging the entries of one profile file into another.

#include <string>

#include "installer/session/session.h"
#include "installer/setupinfo/profile_text.h"
#include "installer/setupinfo/setup_list_keys.h"

namespace setupinfo {

// The value of the key in the section of the profile file, cut to 254 characters, without
// trailing blanks. Never fails: a missing file, section or key gives empty text, as does an
// empty value.
std::string ReadIniValue(const std::string& file, const std::string& section,
                         const std::string& key);

// Writes the entry into the profile file (a full path) with the system's profile writer, its
// result not checked, as one "ProfileEntry" action begun before it: the log images the entry
// and whether the file was there, so that the removal program can put them back. An entry
// whose section the action data cannot name unmistakably (it holds `", "`) is not written, and
// a warning in the log says so.
void WriteIniValueLogged(session::Session& session, const std::string& file,
                         const std::string& section, const std::string& key,
                         const std::string& value);

// Adds to the target (a full path) every key=value entry of the merge file for which the
// target has no value yet, each through WriteIniValueLogged; when the target does not exist,
// copies the merge file to it byte for byte, every entry it brings on record first as a
// committed "ProfileEntry" action (a merge file without entries is not copied).
// A missing merge file ("Merge file does not exist", titled "Bug") and a failure to read or
// write ("Cannot Merge Ini Entries", titled "Setup") are shown in a plain message box; entries
// written before a failure stay. Never fails to its caller but through a logging failure.
void MergeIniFile(session::Session& session, const std::string& target,
                  const std::string& merge_file);

}  // namespace setupinfo
