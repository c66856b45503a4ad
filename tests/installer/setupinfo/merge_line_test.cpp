#include "installer/setupinfo/merge_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace setupinfo {

void PrintTo(const IniEntry& e, std::ostream* out) {
  *out << "[" << e.section << "] \"" << e.key << "\"=\"" << e.value << "\"";
}

namespace {

struct MergeLineCase {
  std::string line;
  std::string section_before;
  std::string section_after;
  std::optional<IniEntry> entry;
};

TEST(MergeLineTest, ReadsEachKindOfLine) {
  for (const MergeLineCase& c : std::vector<MergeLineCase>{
           // Headers change the section and are never entries themselves.
           {"[Settings]", "", "Settings", std::nullopt},
           {"[Settings]", "Old", "Settings", std::nullopt},
           {"[A]junk=1", "Old", "A", std::nullopt},
           {"[A]]", "Old", "A", std::nullopt},
           // Without its closing bracket a header leaves the previous section in force.
           {"[Extra", "Old", "Old", std::nullopt},
           {"[Extra=1", "Old", "Old", std::nullopt},
           // An empty header leaves no section, so what follows is not merged.
           {"[]", "Old", "", std::nullopt},
           // Only a first character of "[" or ";" counts.
           {" [X]", "S", "S", std::nullopt},
           {";Key=Value", "S", "S", std::nullopt},
           {"Key=Value", "", "", std::nullopt},
           {"No equals sign", "S", "S", std::nullopt},
           {"", "S", "S", std::nullopt},
           // Key and value exactly as written.
           {"Key=Value", "S", "S", IniEntry{"S", "Key", "Value"}},
           {"Key=a=b", "S", "S", IniEntry{"S", "Key", "a=b"}},
           {"Key =Value", "S", "S", IniEntry{"S", "Key ", "Value"}},
           {" Key= Value ", "S", "S", IniEntry{"S", " Key", " Value "}},
           {"Key=", "S", "S", IniEntry{"S", "Key", ""}},
           {" ;Key=Value", "S", "S", IniEntry{"S", " ;Key", "Value"}},
       }) {
    std::string section = c.section_before;
    EXPECT_EQ(MergeEntryOf(c.line, section), c.entry) << c.line;
    EXPECT_EQ(section, c.section_after) << c.line;
  }
}

}  // namespace
}  // namespace setupinfo
