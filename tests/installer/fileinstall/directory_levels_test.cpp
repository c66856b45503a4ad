// Taking a directory path apart into the levels that are made one after another.

#include "installer/fileinstall/directory_levels.h"

#include <gtest/gtest.h>

namespace fileinstall {
namespace {

TEST(DirectoryLevelsTest, EveryLevelBelowTheRootOutermostFirst) {
  struct Case {
    std::string path;
    std::string root;
    std::vector<std::string> levels;
  };
  const Case cases[] = {
      {"C:\\A\\B", "C:\\", {"C:\\A", "C:\\A\\B"}},
      {"C:\\A\\B\\", "C:\\", {"C:\\A", "C:\\A\\B"}},
      {"C:\\A\\\\B\\", "C:\\", {"C:\\A", "C:\\A\\\\B"}},
      {"C:\\", "C:\\", {}},
      {"C:", "C:\\", {}},
      // Below a network share; the share itself is never made.
      {"\\\\srv\\pub\\apps\\doc", "\\\\srv\\pub\\", {"\\\\srv\\pub\\apps", "\\\\srv\\pub\\apps\\doc"}},
      {"\\\\srv\\pub", "\\\\srv\\pub\\", {}},
      // A server without a share is a level that cannot be made, so making it fails.
      {"\\\\srv", "\\", {"\\\\srv"}},
      // A relative path never has its first part tested.
      {"APPS\\DOC", "APPS\\", {"APPS\\DOC"}},
      {"", "\\", {}},
  };
  for (const Case& c : cases) {
    DirectoryLevels walk = DirectoryLevelsOf(c.path);
    EXPECT_EQ(walk.root, c.root) << c.path;
    EXPECT_EQ(walk.levels, c.levels) << c.path;
  }
}

}  // namespace
}  // namespace fileinstall
