// Which macro a directory text begins with, and the directory the text stands for.

#include "installer/setupinfo/destination_macro_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace setupinfo {
namespace {

constexpr char kDestination[] = "C:\\Quillora\\";

// Replacements without their trailing backslash, so that adding it shows.
std::string ReplacementOf(DestinationMacro macro) {
  // Each macro gets a replacement of its own, except that the two system directory macros differ
  // in the trailing backslash alone.
  switch (macro) {
    case DestinationMacro::kAppPath:
      return "C:\\Quillora";
    case DestinationMacro::kWinPath:
      return "C:\\WINNT";
    case DestinationMacro::kWinSysPath:
      return "C:\\WINNT\\SYSTEM32";
    // This one already ends in a backslash, which shows that a second one is not added.
    case DestinationMacro::kWinSysPathSysFile:
      return "C:\\WINNT\\SYSTEM32\\";
    // The empty text tests the edge where adding a backslash gives just "\", the root of the
    // current drive.
    case DestinationMacro::kProgramFiles:
      return "";
    case DestinationMacro::kCommonFiles:
      return "C:\\Common";
    case DestinationMacro::kCommonFilesSys:
      return "C:\\Common\\System";
    case DestinationMacro::kDataAccessPath:
      return "C:\\Common\\DAO";
  }
  return "unreachable";
}

// The whole text has to be the macro, from "$(" to ")", for a name to be known; letter case is the
// one freedom.
TEST(DestinationMacroNamedTest, KnowsEveryMacroInAnyLetterCase) {
  struct Case {
    const char* name;
    DestinationMacro macro;
  };
  for (const Case& c : std::vector<Case>{
           {"$(AppPath)", DestinationMacro::kAppPath},
           {"$(appPATH)", DestinationMacro::kAppPath},
           {"$(WinPath)", DestinationMacro::kWinPath},
           {"$(WINSYSPATH)", DestinationMacro::kWinSysPath},
           {"$(WinSysPathSysFile)", DestinationMacro::kWinSysPathSysFile},
           {"$(ProgramFiles)", DestinationMacro::kProgramFiles},
           {"$(CommonFiles)", DestinationMacro::kCommonFiles},
           {"$(commonfilessys)", DestinationMacro::kCommonFilesSys},
           {"$(MSDAOPath)", DestinationMacro::kDataAccessPath},
       })
    EXPECT_EQ(DestinationMacroNamed(c.name), c.macro) << c.name;
  // Near misses give no macro: an unknown name, a missing bracket, a bare name, a blank before or
  // after, and the empty text.
  for (const char* other : {"$(Other)", "$(WinPath", "WinPath", "$(WinPath) ", " $(WinPath)", ""})
    EXPECT_FALSE(DestinationMacroNamed(other)) << other;
}

TEST(ExpandDestinationMacroTest, ReplacesTheMacroOrTakesTheTextAsRelative) {
  struct Case {
    const char* text;
    const char* directory;
  };
  // The result is the replacement ending in one backslash, followed by the rest of the text less
  // one leading backslash. "$(AppPath)\Help\" turns into "C:\Quillora\" plus "Help\", and
  // "$(WinPath)Fonts\" gets the backslash it lacks.
  for (const Case& c : std::vector<Case>{
           {"$(WinSysPath)", "C:\\WINNT\\SYSTEM32\\"},
           {"$(WinSysPathSysFile)", "C:\\WINNT\\SYSTEM32\\"},
           {"$(AppPath)\\Help\\", "C:\\Quillora\\Help\\"},
           {"$(appPATH)", "C:\\Quillora\\"},
           {"$(WinPath)Fonts\\", "C:\\WINNT\\Fonts\\"},
           {"$(WinPath)\\\\Fonts\\", "C:\\WINNT\\\\Fonts\\"},  // only one backslash goes
           {"$(CommonFilesSys)\\", "C:\\Common\\System\\"},
           {"$(MSDAOPath)", "C:\\Common\\DAO\\"},
           {"$(ProgramFiles)Tools\\", "\\Tools\\"},  // an empty replacement is a root
           {"$(WinPath)x)\\", "C:\\WINNT\\x)\\"},    // the first ")" ends the macro
           // Relative to the destination directory.
           {"Help\\", "C:\\Quillora\\Help\\"},
           {"x", "C:\\Quillora\\x"},
           {"", "C:\\Quillora\\"},
           {"$(Other)\\x", "C:\\Quillora\\$(Other)\\x"},
           {"$(WinPath", "C:\\Quillora\\$(WinPath"},
           {" $(WinPath)", "C:\\Quillora\\ $(WinPath)"},
           // Full paths stay as they are.
           {"C:\\Fixed\\", "C:\\Fixed\\"},
           {"D:", "D:"},
           {"\\\\server\\share\\", "\\\\server\\share\\"},
           {"\\Root\\", "\\Root\\"},
           {"\\", "\\"},
       })
    EXPECT_EQ(ExpandDestinationMacro(c.text, kDestination, ReplacementOf), c.directory) << c.text;
}

TEST(ExpandDestinationMacroTest, AsksOnlyForTheMacroItFinds) {
  // Asking for a replacement can have effects of its own: in ResolveDestinationMacro the
  // data-access directory may be written to the registry when it is first needed. An unneeded
  // question would therefore do more than waste time.
  std::vector<DestinationMacro> asked;
  auto recording = [&](DestinationMacro macro) {
    asked.push_back(macro);
    return ReplacementOf(macro);
  };
  // A relative text, a full path, an unknown macro and an unclosed one: none of them may lead to a
  // question.
  for (const char* text : {"Help\\", "C:\\Fixed\\", "$(Other)\\", "$(MSDAOPath"})
    ExpandDestinationMacro(text, kDestination, recording);
  EXPECT_TRUE(asked.empty());
  ExpandDestinationMacro("$(msdaopath)\\x", kDestination, recording);
  // Comparing the whole vector proves that a macro found is asked for exactly once, and that its
  // lower-case spelling still maps to the right value.
  EXPECT_EQ(asked, std::vector<DestinationMacro>{DestinationMacro::kDataAccessPath});
}

}  // namespace
}  // namespace setupinfo
