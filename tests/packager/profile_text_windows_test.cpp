// The profile text as the packager reads it away from Windows gives the values the installer
// reads through the system's profile reader, on a file with the cases a packager's hand makes.

#include <gtest/gtest.h>

#include <string>

#include "installer/setupinfo/ini_file.h"
#include "installer/setupinfo/profile_text.h"
#include "packager/disk_folder.h"
#include "tests/support/test_support.h"

namespace {

// Follows the packager's route: parse, find the section, find the key, then apply the reader's
// treatment of the value. A missing section, a missing key and an empty value all give "", so the
// comparison below cannot tell them apart.
std::string OursOf(const std::string& text, const std::string& section, const std::string& key) {
  std::vector<setupinfo::ProfileSection> sections = setupinfo::ParseProfileText(text);
  const setupinfo::ProfileSection* found = setupinfo::FindProfileSection(sections, section);
  if (!found) return "";
  const setupinfo::ProfileKey* value = setupinfo::FindProfileKey(*found, key);
  return value ? setupinfo::ValueAsRead(value->value) : "";
}

TEST(ProfileTextOnWindows, ReadsWhatTheSystemReads) {
  // Mixes the awkward cases on purpose: blanks and tabs around names and values, quotes around a
  // whole value and around part of one, a repeated key, a section repeated in other case, and bare
  // line feeds among CR LF endings.
  const std::string text =
      "[Setup]\r\n"
      "Title = Product  \r\n"
      "\tAppExe=\tA.EXE\t\r\n"
      "Quoted=\"in quotes\"\r\n"
      "Single='in single quotes'\r\n"
      "Half=\"pub.example\",ncacn_ip_tcp,2\r\n"
      "Empty=\r\n"
      "Equals=a=b=c\r\n"
      "; Commented=yes\r\n"
      "Long=" +
      std::string(300, 'x') +
      "\r\n"
      "Title=second\r\n"
      "  [ Files ]  \r\n"
      "File1=1,,A,A,$(AppPath),,,1/1/97,1\r\n"
      "[setup]\r\n"
      "Later=in a second section of the same name\r\n"
      "[Files]\n"
      "File2=line feed only\n";
  // The system's reader needs a real file, so the same text is written out, while the parser takes
  // it from memory.
  testing_support::TempDirectory directory;
  std::string path = directory / "SETUP.LST";
  packager::WriteWholeFile(path, text);
  // The first pair is spelled out so that the list's element type can be deduced; the braces after
  // it rely on that.
  for (auto [section, key] : {std::pair{"Setup", "Title"},
                              {"setup", "APPEXE"},
                              {"Setup", "Quoted"},
                              {"Setup", "Single"},
                              {"Setup", "Half"},
                              {"Setup", "Empty"},
                              {"Setup", "Equals"},
                              {"Setup", "; Commented"},
                              {"Setup", "Long"},
                              {"Files", "File1"},
                              {"Setup", "Later"},
                              {"Files", "File2"},
                              {"Nothing", "Title"}}) {
    SCOPED_TRACE(std::string(section) + " " + key);
    // No expected value is written down: the system's answer is the standard, and a row fails only
    // when the two readers differ.
    EXPECT_EQ(OursOf(text, section, key), setupinfo::ReadIniValue(path, section, key));
  }
}

}  // namespace
