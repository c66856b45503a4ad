#pragma once
// A profile (INI) file's text as the system's profile reader takes it apart, so that a tool
// that checks a setup information file away from Windows reads the very values the installer
// reads through GetPrivateProfileString.

#include <string>
#include <string_view>
#include <vector>

namespace setupinfo {

struct ProfileKey {
  std::string name;   // as written, blanks around it dropped
  std::string value;  // as the system gives it, before the installer's own cut (ValueAsRead)
  int line_number = 0;
};

struct ProfileSection {
  std::string name;
  int line_number = 0;
  std::vector<ProfileKey> keys;
};

// The sections of the text in their order, each with its keys in theirs, the lines taken as the
// system's reader takes them (platform::ForEachProfileLine); a value without one pair of
// matching quotes (' or ") around the whole. As for the system's reader, a ";" that begins a
// line is part of a key's name. Keys before the first section are left out: no section the
// installer reads holds them.
std::vector<ProfileSection> ParseProfileText(std::string_view text);

// The first section of that name (letter case ignored), as the system's reader finds it;
// nullptr when there is none.
const ProfileSection* FindProfileSection(const std::vector<ProfileSection>& sections,
                                         std::string_view name);
// The first key of that name in the section; nullptr when there is none.
const ProfileKey* FindProfileKey(const ProfileSection& section, std::string_view name);

// Values are read through a buffer of this many characters, so at most one fewer are seen.
inline constexpr std::size_t kIniValueBufferSize = 255;

// A value as the installer's reader keeps it: cut to what its buffer holds, without the
// blanks at its end.
std::string ValueAsRead(std::string_view value);

}  // namespace setupinfo
