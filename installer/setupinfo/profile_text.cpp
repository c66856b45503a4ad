/*
 * Takes profile text apart into sections that own their keys, and looks names up in the result.
 * Callers parse once, find a section, then a key in it; the values keep their full length until
 * ValueAsRead is applied.
 */
#include "installer/setupinfo/profile_text.h"

#include "installer/platform/profile_index.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

std::string_view WithoutEnclosingQuotes(std::string_view value) {
  return platform::IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

}  // namespace

std::vector<ProfileSection> ParseProfileText(std::string_view text) {
  std::vector<ProfileSection> sections;
  platform::ForEachProfileLine(text, [&](int line_number, const platform::ProfileLine& line) {
    using Kind = platform::ProfileLine::Kind;
    if (line.kind == Kind::kSection) {
      sections.push_back({std::string(line.name), line_number, {}});
    } else if (line.kind == Kind::kKey && !sections.empty()) {
      // A key belongs to the latest header. A repeated section name starts a second entry, which
      // FindProfileSection does not reach.
      sections.back().keys.push_back(
          {std::string(line.name), std::string(WithoutEnclosingQuotes(line.value)), line_number});
    }
  });
  return sections;
}

const ProfileSection* FindProfileSection(const std::vector<ProfileSection>& sections,
                                         std::string_view name) {
  // The pointer given back points into the caller's vector and is good only while that stays
  // unchanged.
  for (const ProfileSection& section : sections)
    if (text::SameIgnoringCase(section.name, name)) return &section;
  return nullptr;
}

const ProfileKey* FindProfileKey(const ProfileSection& section, std::string_view name) {
  for (const ProfileKey& key : section.keys)
    if (text::SameIgnoringCase(key.name, name)) return &key;
  return nullptr;
}

std::string ValueAsRead(std::string_view value) {
  // Cut first, then trimmed: blanks that the cut at 254 characters leaves at the end go too.
  return text::WithoutTrailingBlanks(std::string(value.substr(0, kIniValueBufferSize - 1)));
}

}  // namespace setupinfo
