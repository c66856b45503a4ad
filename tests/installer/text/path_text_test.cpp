/*
 * Checks the text-level path helpers against literal strings. Most tests walk a table of inputs
 * with the exact result expected and print the input when a row fails. The helpers that edit in
 * place get a copy of the input, the others are compared by return value. The one outside fact
 * needed, the current directory, reaches ParentDirectory as a callback, so results do not depend
 * on where the tests run.
 */
#include "installer/text/path_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace text {
namespace {

using namespace std::string_literals;

struct TextCase {
  std::string given;
  std::string expected;
};

// Trailing blanks go before the backslash is added, so "C:\APPS" with two blanks gives "C:\APPS\".
// A forward slash does not count as the separator, which is why "C:\APPS/" still gains a
// backslash.
TEST(PathTextTest, AddPathSeparator) {
  for (const TextCase& c : std::vector<TextCase>{
           {"C:\\APPS", "C:\\APPS\\"},
           {"C:\\APPS  ", "C:\\APPS\\"},
           // Already ending in a separator: left exactly as it was, blanks and all.
           {"C:\\APPS\\  ", "C:\\APPS\\  "},
           {"C:\\APPS\\", "C:\\APPS\\"},
           {"", "\\"},
           {"   ", "\\"},
           {"C:\\APPS/", "C:\\APPS/\\"},
       }) {
    std::string path = c.given;
    AddPathSeparator(path);
    EXPECT_EQ(path, c.expected) << '"' << c.given << '"';
  }
}

TEST(PathTextTest, TextBeforeNulAndTrailingBlanks) {
  // The s suffix keeps the bytes after a NUL. As a plain literal, "\0abc" would arrive as empty
  // text and the row would prove nothing.
  for (const TextCase& c :
       std::vector<TextCase>{{"", ""}, {"\0abc"s, ""}, {"abc\0\0def"s, "abc"}, {"abc", "abc"}})
    EXPECT_EQ(TextBeforeNul(c.given), c.expected) << c.given;
  for (const TextCase& c : std::vector<TextCase>{
           {"abc  ", "abc"}, {"  abc", "  abc"}, {"   ", ""}, {"abc\t", "abc\t"}, {"", ""}})
    EXPECT_EQ(WithoutTrailingBlanks(c.given), c.expected) << '"' << c.given << '"';
}

TEST(PathTextTest, IsUncPath) {
  // A missing character does not rule a path out: "\" and even "" pass, while "\x" fails because
  // its second character is present and is no separator.
  for (const char* path : {"\\\\srv\\x", "//srv/x", "\\/srv", "/\\srv", "\\", "/", ""})
    EXPECT_TRUE(IsUncPath(path)) << path;
  for (const char* path : {"C:\\x", "\\x", "/x", "x", "C:"}) EXPECT_FALSE(IsUncPath(path)) << path;
}

TEST(PathTextTest, UncShareRoot) {
  struct Case {
    std::string path;
    std::optional<std::string> root;
  };
  // Either slash may lead, but only a backslash ends the server and share names, so
  // "//srv\pub\apps" has a root and "//srv/pub/apps" has none.
  for (const Case& c : std::vector<Case>{
           {"\\\\srv\\pub\\apps", "\\\\srv\\pub"},
           {"\\\\srv\\pub\\apps\\more", "\\\\srv\\pub"},
           {"\\\\srv\\pub", "\\\\srv\\pub"},
           {"//srv\\pub\\apps", "//srv\\pub"},
           // Nothing, which is not the same as empty text.
           {"\\\\srv", std::nullopt},
           {"//srv/pub/apps", std::nullopt},
           {"C:\\x", std::nullopt},
           {"", std::nullopt},
       })
    EXPECT_EQ(UncShareRoot(c.path), c.root) << c.path;
}

TEST(PathTextTest, FileNamePart) {
  // The name starts after the last backslash or colon, whichever comes later: "A:B\C:D" gives "D".
  for (const TextCase& c : std::vector<TextCase>{
           {"C:README", "README"},
           {"C:\\A\\B\\", ""},
           {"README", "README"},
           {"C:\\A\\B.TXT", "B.TXT"},
           {"\\\\srv\\pub\\X.DLL", "X.DLL"},
           {"A:B\\C:D", "D"},
           {"", ""},
       })
    EXPECT_EQ(FileNamePart(c.given), c.expected) << c.given;
}

TEST(PathTextTest, ParentDirectory) {
  // The result carries no trailing backslash, even for a root ("C:\" gives "C:"), and forward
  // slashes come back as backslashes.
  for (const TextCase& c : std::vector<TextCase>{
           {"C:\\APPS\\DOC.TXT", "C:\\APPS"},
           {"C:\\APPS\\", "C:\\APPS"},
           {"C:\\A\\B\\", "C:\\A\\B"},
           {"C:\\DOC.TXT", "C:"},
           {"C:\\", "C:"},
           {"C:/A/B.TXT", "C:\\A"},
           {"A\\", "A"},
           {"\\\\srv\\pub\\X.DLL", "\\\\srv\\pub"},
       }) {
    bool asked = false;
    EXPECT_EQ(ParentDirectory(c.given,
                              [&] {
                                asked = true;
                                return std::string("D:\\WORK");
                              }),
              c.expected)
        << c.given;
    EXPECT_FALSE(asked) << c.given << ": the current directory is not needed";
  }
}

TEST(PathTextTest, ParentDirectoryOfABareNameIsTheCurrentDirectory) {
  // A drive letter without a slash still counts as a bare name, so "C:DOC.TXT" yields the
  // callback's directory on D:. That answer loses its trailing backslash too.
  for (const char* path : {"DOC.TXT", "C:DOC.TXT", ""}) {
    EXPECT_EQ(ParentDirectory(path, [] { return std::string("D:\\WORK"); }), "D:\\WORK") << path;
    EXPECT_EQ(ParentDirectory(path, [] { return std::string("D:\\"); }), "D:") << path;
  }
}

TEST(PathTextTest, ContainsIgnoringCaseFindsTheWindowsDirectoryInsideTheSystemDirectory) {
  EXPECT_TRUE(ContainsIgnoringCase("C:\\WINNT\\system32\\", "c:\\winnt\\"));
  EXPECT_FALSE(ContainsIgnoringCase("D:\\SYS\\", "C:\\WINNT\\"));
  EXPECT_TRUE(ContainsIgnoringCase("anything", ""));
}

TEST(PathTextTest, SameDirectoryIgnoresCaseAndOneTrailingBackslash) {
  EXPECT_TRUE(SameDirectory("C:\\Apps", "c:\\APPS\\"));
  EXPECT_TRUE(SameDirectory("c:\\apps\\", "C:\\Apps\\"));
  EXPECT_TRUE(SameDirectory("", ""));
  // Just one backslash is forgiven: dropping one from "C:\Apps\\" still leaves "C:\Apps\", which
  // differs from "C:\Apps".
  EXPECT_FALSE(SameDirectory("C:\\Apps\\\\", "C:\\Apps"));
  EXPECT_FALSE(SameDirectory("C:\\Apps", "C:\\Apps2"));
  EXPECT_FALSE(SameDirectory("C:\\Apps\\", "D:\\Apps\\"));
}

TEST(PathTextTest, QuotesToApostrophes) {
  std::string text = "say \"hi\" to \"\"them\"";
  QuotesToApostrophes(text);
  EXPECT_EQ(text, "say 'hi' to ''them'");
  std::string empty;
  QuotesToApostrophes(empty);
  EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace text
