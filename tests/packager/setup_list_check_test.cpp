/*
 * Gives CheckSetupList small setup lists as text and examines the findings it returns. Without a
 * source lookup the text alone is judged; with one, the entries are also held against the files on
 * each disk. The tests cover faults spread over several sections, a list that must give no
 * findings, problems that show only against the disks or between lines, and repeated or missing
 * names.
 */
#include "packager/setup_list_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using packager::CheckSetupList;
using packager::Finding;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;

constexpr char kSetup[] = "[Setup]\nTitle=Product\nDefaultDir=$(ProgramFiles)Product\n";

// Several invalid lines in different sections come out in one run, each with its section,
// key, line and reason, and the valid lines between them give nothing.
TEST(SetupListCheck, ListsEveryInvalidLineOfEverySection) {
  std::string text = std::string(kSetup) +
                     "Protocol1=ncacn ip,TCP\n"
                     "[Files]\n"
                     "File1=1,,A.DLL,A.DLL,$(AppPath),,,3/14/97,10\n"
                     "File2=1,,B.DLL,B.DLL,$(AppPath),,shared,3/14/97,10\n"
                     "File3=1,,C.DLL,C.DLL,$(AppPath),,,2/30/97,10\n"
                     "[Full]\n"
                     "File1=0,,D.DLL,D.DLL,$(AppPath),,,3/14/97,10\n"
                     "[RivuVur]\n"
                     "File1=1,,E.VBR,E.VBR,$(AppPath),$(REMOTE),,3/14/97,10\n"
                     "Remote1=\"bad host\",ncacn_ip_tcp,2\n"
                     "File2=1,,F.DLL,F.DLL,$(AppPath),,$(Shared),3/14/97,40000000000\n";
  // No source lookup is passed, so files that exist nowhere give no findings here.
  std::vector<Finding> findings = CheckSetupList(text);
  auto at = [](const char* section, const char* key, int line, const char* reason) {
    // AllOf needs no using declaration: it is found through its arguments, which are matchers from
    // the testing namespace.
    return AllOf(Field(&Finding::section, section), Field(&Finding::key, key),
                 Field(&Finding::line_number, line), Field(&Finding::reason, HasSubstr(reason)));
  };
  // ElementsAre fixes both number and order, so a finding for the valid File1 lines in [Files] and
  // [RivuVur] would fail the test as surely as a missing one.
  EXPECT_THAT(findings, ElementsAre(at("Setup", "Protocol1", 4, "letters, digits and underscores"),
                                    at("Files", "File2", 7, "neither empty nor $(Shared)"),
                                    at("Files", "File3", 8, "no real month/day/year"),
                                    at("Full", "File1", 10, "source disk"),
                                    at("RivuVur", "Remote1", 13, "address,protocol,level"),
                                    at("RivuVur", "File2", 14, "too large")));
}

TEST(SetupListCheck, TheDemoShapeIsClean) {
  // Holds the valid forms side by side: a $(REMOTE) file with its Remote line of the same number,
  // a file with a version, and a file in two pieces whose second line stops after the names.
  std::string text = std::string(kSetup) +
                     "AppExe=A.EXE\nProtocol1=ncacn_ip_tcp,TCP/IP\n[Files]\n"
                     "File1=1,,A.VBR,A.VBR,$(AppPath),$(REMOTE),,3/14/97,5\n"
                     "Remote1=\"pub.example\",ncacn_ip_tcp,2\n"
                     "File2=1,,A.EXE,A.EXE,$(WinSysPathSysFile),,,3/14/97,5,4.0.0.1\n"
                     "File3=1,1,D.1,D.DAT,Data\\,,,2/28/97,7\n"
                     "File4=2,,D.2,D.DAT\n";
  EXPECT_THAT(CheckSetupList(text), ElementsAre());
}

// What an installation would meet only later, each from a small file beside its disk.
TEST(SetupListCheck, FindsWhatAnInstallationMeetsLater) {
  // disk, name -> size, date
  std::map<std::pair<int, std::string>, packager::SourceFile> disks = {
      {{1, "A.DLL"}, {10, {1997, 3, 14}}},
      {{1, "D.1"}, {4, {1997, 2, 28}}},
      {{2, "D.2"}, {4, {1997, 2, 28}}},
  };
  // Captures the disks by reference, which is enough because the lookup is used only while this
  // test runs.
  packager::SourceLookup sources = [&](int disk, const std::string& name) {
    auto found = disks.find({disk, name});
    return found == disks.end() ? std::nullopt : std::optional(found->second);
  };
  struct Case {
    const char* lines;
    const char* key;
    const char* reason;
  };
  // The pieces D.1 and D.2 have 4 bytes each, so a listed size of 9 fails against 8, and the fault
  // is put on the last piece's line. A file whose last piece never comes has no line to blame,
  // hence the empty key. File3 without a File2 is reported because the numbering ends at the gap.
  const Case cases[] = {
      {"File1=1,,B.DLL,B.DLL,$(AppPath),,,3/14/97,10\n", "File1", "B.DLL is not on disk 1"},
      {"File1=2,,A.DLL,A.DLL,$(AppPath),,,3/14/97,10\n", "File1", "A.DLL is not on disk 2"},
      {"File1=1,,A.DLL,A.DLL,$(AppPath),,,3/14/97,11\n", "File1", "the file has 10 bytes"},
      {"File1=1,,A.DLL,A.DLL,$(AppPath),,,3/15/97,10\n", "File1", "dated 3/14/1997"},
      {"File1=1,1,D.1,D.DAT,$(AppPath),,,2/28/97,9\nFile2=2,,D.2,D.DAT\n", "File2",
       "add up to 8 bytes"},
      {"File1=1,,A.DLL,A.DLL,$(AppPath),,,3/14/97,10\nFile3=1,,A.DLL,A.DLL,$(AppPath),,,3/14/"
       "97,10\n",
       "File3", "ends at the missing or empty File2"},
      {"File1=1,,A.DLL,A.DLL,$(AppDir),,,3/14/97,10\n", "File1",
       "no destination macro is named $(AppDir)"},
      {"File1=1,1,D.1,D.DAT,$(AppPath),,,2/28/97,8\n", "", "D.DAT is unfinished"},
      {"File1=1,,E.VBR,E.VBR,$(AppPath),$(REMOTE),,3/14/97,10\n", "Remote1", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string text = std::string(kSetup) + "[Files]\n" + c.lines;
    std::vector<Finding> findings = CheckSetupList(text, sources);
    // Contains, not ElementsAre, because a row may break more than one rule: E.VBR lacks its
    // Remote1 and is on no disk either.
    EXPECT_THAT(findings,
                Contains(AllOf(Field(&Finding::section, "Files"), Field(&Finding::key, c.key),
                               Field(&Finding::reason, HasSubstr(c.reason)))));
  }
}

// A comment repeated is no repeated key.
TEST(SetupListCheck, TitleIsRequiredAndOnlyTheFirstOfARepeatedNameIsRead) {
  std::vector<Finding> findings = CheckSetupList(
      "[Setup]\nAppExe=A.EXE\n; a comment=1\n; a comment=1\n[Files]\n[Files]\n"
      "File1=1,,A,A,$(AppPath),,,1/1/97,1\n");
  // Exactly two findings are allowed, so the entry under the second [Files] adds none of its own.
  EXPECT_THAT(findings, ElementsAre(Field(&Finding::reason, HasSubstr("second [Files]")),
                                    Field(&Finding::reason, HasSubstr("no title"))));
}

}  // namespace
