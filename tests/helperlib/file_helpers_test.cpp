#include "helperlib/file_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace helperlib {
namespace {

bool NoLeadBytes(unsigned char) { return false; }
// Lead bytes as in the Japanese code page, whose trail bytes include "\" and "." neighbours:
// 0x5C is a trail byte there.
bool JapaneseLeadBytes(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

TEST(ProductVersionTest, PartsCompareAsNumbersFromTheMajorOne) {
  struct Case {
    ProductVersion first, second;
    bool lower;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 5}, true},      {{1, 2, 3, 4}, {1, 2, 3, 4}, false},
      {{1, 2, 3, 4}, {1, 1, 9, 9}, false},     {{2, 0, 0, 0}, {10, 0, 0, 0}, true},
      {{1, 9, 9, 9}, {2, 0, 0, 0}, true},      {{1, 65535, 0, 0}, {2, 0, 0, 0}, true},
      {{1, 2, 40000, 0}, {1, 2, 3, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsVersionLower(c.first, c.second), c.lower)
        << c.first[0] << "." << c.first[1] << "." << c.first[2] << "." << c.first[3];
  }
}

TEST(ProductVersionTest, TheFieldsSplitIntoHighAndLowHalves) {
  EXPECT_EQ(ProductVersionFromFields(0x0001FFFF, 0x80000007), (ProductVersion{1, 65535, 32768, 7}));
}

TEST(FileExtensionTest, TheLastDotOfTheFileNameStartsIt) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C:\\DIR\\FILE.TXT", "TXT"},
      {"C:\\DIR.OLD\\FILE", ""},
      {"C:\\DIR\\FILE.", ""},
      {"C:\\DIR\\.PROFILE", "PROFILE"},
      {"FILE.TAR.GZ", "GZ"},
      {"DIR.OLD/FILE", ""},
      {".:FILE", ""},
      {"C:.TXT", "TXT"},
      {"", ""},
  };
  for (const auto& [path, extension] : cases)
    EXPECT_EQ(FileExtension(path, NoLeadBytes), extension) << path;
}

TEST(FileExtensionTest, ATrailByteIsNeverASeparatorOrADot) {
  // "\x95\x5C" is one character whose trail byte is a backslash: the dot before it stays in the
  // file name. "\x81\x2E" would read as a dot without the lead byte.
  EXPECT_EQ(FileExtension("C:\\A.B\x95\x5C"
                          "C",
                          JapaneseLeadBytes),
            "B\x95\x5C"
            "C");
  EXPECT_EQ(FileExtension("C:\\A.B\x95\x5C"
                          "C",
                          NoLeadBytes),
            "");
  EXPECT_EQ(FileExtension("C:\\FILE.X\x81\x2E", JapaneseLeadBytes), "X\x81\x2E");
  // A lead byte at the very end has no trail byte to take.
  EXPECT_EQ(FileExtension("FILE.A\x81", JapaneseLeadBytes), "A\x81");
}

TEST(FileExtensionTest, ALongExtensionIsCutWithoutSplittingACharacter) {
  const std::string long_one(300, 'x');
  EXPECT_EQ(FileExtension("F." + long_one, NoLeadBytes).size(), kPathComponentLimit - 1);
  // 253 single bytes and then a double-byte character: the character would end at 256.
  const std::string cut = "F." + std::string(253, 'x') + "\x95\x41";
  EXPECT_EQ(FileExtension(cut, JapaneseLeadBytes), std::string(253, 'x'));
}

TEST(ReplacementLogPathTest, TheNewFileLiesBesideTheLogUnderANameOfItsOwn) {
  EXPECT_EQ(ReplacementLogPath("C:\\LOGS\\SETUP.LOG", NoLeadBytes), "C:\\LOGS\\NewLogFile.LOG");
  EXPECT_EQ(ReplacementLogPath("SETUP.LOG", NoLeadBytes), "NewLogFile.LOG");
  EXPECT_EQ(ReplacementLogPath("C:SETUP.LOG", NoLeadBytes), "C:NewLogFile.LOG");
  EXPECT_EQ(ReplacementLogPath("C:\\LOGS\\newlogfile.log", NoLeadBytes),
            "C:\\LOGS\\NewLogFile.TMP");
  // The directory ends at a real backslash, not at a trail byte.
  EXPECT_EQ(ReplacementLogPath("C:\\D\\\x95\x5CLOG", JapaneseLeadBytes), "C:\\D\\NewLogFile.LOG");
}

// Line n of a log, "line n".
std::string Lines(int first, int last, std::string_view marked = "", int marked_line = 0) {
  std::string text;
  for (int n = first; n <= last; ++n)
    text += (n == marked_line ? std::string(marked) : "line " + std::to_string(n)) + "\r\n";
  return text;
}

TEST(RemovePrinterDriverEntriesTest, AnEntryIsItsMarkedLineAndTheElevenAfterIt) {
  EXPECT_EQ(RemovePrinterDriverEntries(Lines(1, 20, "copied trmaker.drv", 5)),
            Lines(1, 4) + Lines(17, 20));
  // Only the exact case marks an entry.
  EXPECT_EQ(RemovePrinterDriverEntries(Lines(1, 20, "copied TRMAKER.DRV", 5)),
            Lines(1, 20, "copied TRMAKER.DRV", 5));
  // A marked line inside an entry is dropped with it and starts nothing of its own.
  EXPECT_EQ(RemovePrinterDriverEntries(Lines(1, 30, "trmaker", 1) + "trmaker\r\n"),
            Lines(13, 30) + "");
  // An entry that starts fewer than 12 lines before the end takes the rest.
  EXPECT_EQ(RemovePrinterDriverEntries(Lines(1, 10, "trmaker", 6)), Lines(1, 5));
}

TEST(RemovePrinterDriverEntriesTest, LinesKeepWhatTheyHeld) {
  // A long line stays one line; a last line without a break is kept, still without one; a bare
  // line feed ends a line as CR LF does, and the kept lines come back with CR LF.
  const std::string long_line(1000, 'a');
  EXPECT_EQ(RemovePrinterDriverEntries(long_line + "\r\n" + "last"), long_line + "\r\n" + "last");
  EXPECT_EQ(RemovePrinterDriverEntries("one\ntwo\r\n"), "one\r\ntwo\r\n");
  EXPECT_EQ(RemovePrinterDriverEntries("one\r\ntrmaker last"), "one\r\n");
  EXPECT_EQ(RemovePrinterDriverEntries(""), "");
}

}  // namespace
}  // namespace helperlib
