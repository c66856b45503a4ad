// Shared-file counts on Wine's registry: each use raises the count by one whatever form the
// present count has, nothing of it is logged, and a file not marked shared leaves the
// registry alone.

#include "installer/fileinstall/shared_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "installer/driver/setup.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace fileinstall {
namespace {

using registry_testing::DwordData;
using registry_testing::RawValue;
using registry_testing::ReadRawValue;

// Exercises the counting of shared uses against the SharedDLLs key under HKEY_LOCAL_MACHINE, where
// a value's name is a file's path and its data the count. The fixture puts real files in a
// temporary directory, and Count reads a value back raw, so a wrong type shows up as well as a
// wrong number. The tests go through the forms a present count may have, the path used as the
// value's name, repeated installation, and the calls that must write nothing.
constexpr char kSharedDllsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class SharedFilesTest : public ::testing::Test {
 protected:
  SharedFilesTest() { testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz"); }

  // A file on disk under a long name, as the copy engine leaves it.
  std::string InstalledFile(const std::string& name) {
    std::string path = scratch_ / name;
    testing_support::WriteFileBytes(path, "shared");
    return path;
  }
  static std::optional<RawValue> Count(const std::string& path) {
    return ReadRawValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, path);
  }

  testing_support::ScriptedMessageBoxes boxes_;
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
  // Built from setup_ and scratch_, so it has to stay declared after both: members are initialised
  // in the order of their declaration.
  registry_testing::TestInstallLog log_{setup_, scratch_ / "install.log"};
};

TEST_F(SharedFilesTest, RaisesTheCountByOneAndWritesItAsADoubleWord) {
  struct CountCase {
    std::string name;
    std::optional<RawValue> present;
    bool existed_before;
    DWORD written;
  };
  // A file that was there without a count comes to 2, one use for its earlier presence and one for
  // this installation. Text "5" is read as a number and gives 6; the four binary bytes are read
  // low byte first as 7 and give 8.
  const std::vector<CountCase> cases{
      {"Tarn New Library.dll", std::nullopt, false, 1},
      {"Tarn Uncounted Library.dll", std::nullopt, true, 2},
      {"Tarn Counted Library.dll", DwordData(3), true, 4},
      {"Tarn Text Library.dll", registry_testing::StringData(REG_SZ, "5"), true, 6},
      {"Tarn Binary Library.dll", RawValue{REG_BINARY, std::string("\x07\0\0\0", 4)}, true, 8},
  };
  registry_testing::KeyHandleTracker keys;
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = InstalledFile(c.name);
    if (c.present) {
      ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, path,
                                                  *c.present));
    }
    AddSharedUseIfShared(setup_.session, setup_.registry, path, true, c.existed_before);
    std::optional<RawValue> count = Count(path);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(count->data, DwordData(c.written).data);
  }
  // The key is Windows' own: no "RegKey" or "RegValue" action claims it for this product.
  EXPECT_TRUE(log_.Actions().empty());
  EXPECT_TRUE(keys.StillOpen().empty());
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(SharedFilesTest, CountsUnderTheLongFormOfThePath) {
  std::string path = InstalledFile("Tarn Shared Library.dll");
  std::string short_path(MAX_PATH, '\0');
  short_path.resize(GetShortPathNameA(path.c_str(), short_path.data(), MAX_PATH));
  // Where the volume makes no short names, both forms are the same text and the test would prove
  // nothing, so it stops here.
  ASSERT_NE(short_path, path);

  AddSharedUse(setup_.session, setup_.registry, short_path, false);
  AddSharedUse(setup_.session, setup_.registry, path, true);

  // Needed beside the count of 2: a file said to have existed but without a count also gets 2, so
  // a first use written under the short name would otherwise go unnoticed.
  EXPECT_FALSE(Count(short_path));
  std::optional<RawValue> count = Count(path);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->data, DwordData(2).data);
}

TEST_F(SharedFilesTest, TheSameFileInstalledTwiceIsCountedTwice) {
  std::string path = InstalledFile("Tarn Twice.dll");
  AddSharedUseIfShared(setup_.session, setup_.registry, path, true, false);
  // The count of 1 from the first call is what gets raised; existed_before adds nothing once a
  // count is present, or this would come to 3.
  AddSharedUseIfShared(setup_.session, setup_.registry, path, true, true);
  std::optional<RawValue> count = Count(path);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->data, DwordData(2).data);
}

TEST_F(SharedFilesTest, AFileNotMarkedSharedOrNotThereLeavesTheRegistryAlone) {
  std::string path = InstalledFile("Tarn Private.dll");
  std::string missing = scratch_ / "Tarn Missing.dll";
  registry_testing::KeyHandleTracker keys;

  AddSharedUseIfShared(setup_.session, setup_.registry, path, false, true);
  AddSharedUseIfShared(setup_.session, setup_.registry, missing, true, true);

  // Stronger than finding no value: neither call may even open a key.
  EXPECT_TRUE(keys.opened().empty());
  EXPECT_FALSE(Count(path));
  EXPECT_FALSE(Count(missing));
  EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
}  // namespace fileinstall
