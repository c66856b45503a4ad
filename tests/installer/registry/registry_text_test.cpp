// The registry layer's names: hives, the open-key table, keys to create.

#include "installer/registry/registry_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace registry {
namespace {

TEST(RegistryHiveNameTest, NamesTheFourHivesAndNoOtherHandle) {
  EXPECT_EQ(RegistryHiveName(kClassesRoot), "HKEY_CLASSES_ROOT");
  EXPECT_EQ(RegistryHiveName(kCurrentUser), "HKEY_CURRENT_USER");
  EXPECT_EQ(RegistryHiveName(kLocalMachine), "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(RegistryHiveName(kUsers), "HKEY_USERS");
  // HKEY_PERFORMANCE_DATA and HKEY_CURRENT_CONFIG are hives the layer does not name.
  for (KeyHandle other :
       {HiveHandle(INT32_MIN + 4), HiveHandle(INT32_MIN + 5), KeyHandle{0}, KeyHandle{0x1234}})
    EXPECT_EQ(RegistryHiveName(other), "") << other;
}

TEST(OpenKeyTableTest, RemembersUpdatesAndFindsHandles) {
  RegistryState state;
  EXPECT_EQ(FindOpenKey(state, 0x10), -1);
  EXPECT_EQ(RegistryKeyName(state, 0x10), "");

  RememberOpenKey(state, 0x10, "HKEY_CURRENT_USER\\Software");
  RememberOpenKey(state, 0x20, "HKEY_CURRENT_USER\\Software\\Tool");
  EXPECT_EQ(FindOpenKey(state, 0x10), 0);
  EXPECT_EQ(FindOpenKey(state, 0x20), 1);
  EXPECT_EQ(FindOpenKey(state, 0x30), -1);
  EXPECT_EQ(RegistryKeyName(state, 0x20), "HKEY_CURRENT_USER\\Software\\Tool");

  // Windows hands the value of a closed handle out again: the new key's name wins, in place.
  RememberOpenKey(state, 0x10, "HKEY_LOCAL_MACHINE\\SOFTWARE");
  EXPECT_EQ(state.open_keys.size(), 2u);
  EXPECT_EQ(FindOpenKey(state, 0x10), 0);
  EXPECT_EQ(RegistryKeyName(state, 0x10), "HKEY_LOCAL_MACHINE\\SOFTWARE");

  // A hive is always its own name.
  EXPECT_EQ(RegistryKeyName(state, kUsers), "HKEY_USERS");
}

TEST(ChildKeyNameTest, JoinsWithOneBackslash) {
  EXPECT_EQ(ChildKeyName("HKEY_USERS", ".DEFAULT\\Software"), "HKEY_USERS\\.DEFAULT\\Software");
  // A parent without a name leaves the backslash at the start.
  EXPECT_EQ(ChildKeyName("", "Software"), "\\Software");
}

TEST(PlanKeyCreationTest, PathsAndLoggedSubkeys) {
  EXPECT_FALSE(PlanKeyCreation("", "Sub"));
  EXPECT_FALSE(PlanKeyCreation("", ""));
  struct Case {
    const char* key;
    const char* subkey;
    const char* path;
    const char* logged_subkey;
  };
  for (const Case& c : std::vector<Case>{
           {"Key", "", "Key", ""},
           {"Key", "Sub", "Key\\Sub", "Sub"},
           {"Key", "\\Sub", "Key\\Sub", "Sub"},
           {"Key", "Sub\\Deeper", "Key\\Sub\\Deeper", "Sub\\Deeper"},
           // Only one leading backslash goes; a lone one leaves nothing to log.
           {"Key", "\\", "Key", ""},
           {"Key", "\\\\Sub", "Key\\\\Sub", "\\Sub"},
       }) {
    auto plan = PlanKeyCreation(c.key, c.subkey);
    ASSERT_TRUE(plan) << c.subkey;
    EXPECT_EQ(plan->path, c.path) << c.subkey;
    EXPECT_EQ(plan->logged_subkey, c.logged_subkey) << c.subkey;
  }
}

}  // namespace
}  // namespace registry
