/*
 * Hands product descriptions to ParseDescription as literal text and checks its two outcomes. One
 * description uses the whole syntax and must come back as sections, file entries, setup keys and
 * first-disk files. The faulty ones must come back without a description, with errors that carry a
 * line number and a message.
 */
#include "packager/description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using packager::ParseDescription;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(Description, ReadsEntriesRemoteKeysAndCarriedFilesInTheInstallersOrder) {
  packager::ParsedDescription parsed = ParseDescription(
      "; comments go anywhere, = and all\n"
      "[RivuVur]\n"
      "File=bin\\Z.EXE,,Zazuz\\\n"
      "[Setup]\nTitle=Product\n"
      "[Files]\n"
      "; File=a comment, not an entry\n"
      "File=\"notes, first.txt\",\"Release Notes.txt\",$(AppPath),,shared,3/14/97,1 2,none\n"
      "File=A.VBR,,$(AppPath),$(REMOTE)\n"
      "Remote=\"host\",ncacn_ip_tcp,2\n"
      "[Disk1]\nCarry=Dir1\\m.app\n");
  // The message reads errors.front() only when the assertion fails, and so relies on a refused
  // description having at least one error.
  ASSERT_TRUE(parsed.description) << parsed.errors.front().message;
  const packager::Description& d = *parsed.description;
  ASSERT_EQ(d.sections.size(), 2u);
  // [RivuVur] stands first in the text, yet Files comes first here: the order of sections is fixed
  // and does not follow the text.
  EXPECT_EQ(d.sections[0].name, "Files");
  EXPECT_EQ(d.sections[1].name, "RivuVur");
  EXPECT_EQ(d.sections[1].files[0].source_path, "bin/Z.EXE");
  const packager::FileEntry& notes = d.sections[0].files[0];
  // Quotes keep a comma inside one field and are then dropped. Outside quotes the same name would
  // split in two and shift every later field.
  EXPECT_EQ(notes.source_path, "notes, first.txt");
  EXPECT_EQ(notes.destination_name, "Release Notes.txt");
  EXPECT_TRUE(notes.shared);
  EXPECT_EQ(notes.date, "3/14/97");
  EXPECT_THAT(notes.disks, ElementsAre(1, 2));
  EXPECT_TRUE(notes.without_version);
  // The Remote= text is kept as written, quotes included, and belongs to the File= entry just
  // above it.
  EXPECT_EQ(d.sections[0].files[1].remote, "\"host\",ncacn_ip_tcp,2");
  ASSERT_EQ(d.disk1_files.size(), 1u);
  EXPECT_EQ(d.disk1_files[0].path, "Dir1/m.app");
  EXPECT_EQ(d.setup_keys[0].name, "Title");
}

// Each malformed description is refused with its line named, and every fault is found in
// one reading.
TEST(Description, NamesTheLineOfEachFault) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"[Files]\nFile=A.DLL\n", 2, "no destination directory"},
      {"[Files]\nFile=\"A.DLL,,$(AppPath)\n", 2, "closing quote"},
      {"[Files]\nFile=A.DLL,,$(AppPath),,,,,,extra\n", 2, "more than eight fields"},
      {"[Files]\nFile=,,$(AppPath)\n", 2, "no source file"},
      {"[Files]\nFile=A.DLL,sub\\A.DLL,$(AppPath)\n", 2, "without a directory"},
      {"[Files]\nFile=A.DLL,,$(AppPath),,yes\n", 2, "shared field"},
      {"[Files]\nFile=A.DLL,,$(AppPath),,,2/30/97\n", 2, "no real month/day/year"},
      {"[Files]\nFile=A.DLL,,$(AppPath),,,,0\n", 2, "disks are numbers"},
      {"[Files]\nFile=A.DLL,,$(AppPath),,,,,4.0\n", 2, "\"none\""},
      {"[Files]\n\nFile=A.VBR,,$(AppPath),$(REMOTE)\n", 3, "needs a Remote= key"},
      {"[Files]\nRemote=,ncacn_ip_tcp,1\n", 2, "after the File= entry"},
      {"[Files]\nFile=A.DLL,,$(AppPath)\nRemote=,ncacn_ip_tcp,1\n", 3, "registered as $(REMOTE)"},
      {"[Files]\nSource=A.DLL\n", 2, "not Source="},
      {"[Files]\n[Files]\n", 2, "second [Files]"},
      {"[Extras]\n", 1, "no section [Extras]"},
      {"[Disk1]\nCopy=a\n", 2, "only Carry="},
      {"Title=x\n[Setup]\n", 1, "before the first section"},
      {"[Setup\n", 1, "closing \"]\""},
      {"[Files]\nFile A.DLL\n", 2, "neither a [section]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    packager::ParsedDescription parsed = ParseDescription(c.text);
    EXPECT_FALSE(parsed.description);
    ASSERT_FALSE(parsed.errors.empty());
    EXPECT_EQ(parsed.errors[0].line_number, c.line);
    EXPECT_THAT(parsed.errors[0].message, HasSubstr(c.message));
  }
  EXPECT_EQ(ParseDescription("[Files]\nFile=A\nFile=B,,x,,,99/1/1\n").errors.size(), 2u);
}

}  // namespace
